#include "main_window/measure_live_display.h"

#include "main_window/auxiliary_windows.h"
#include "ui_measure_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QtGlobal>

namespace pelmora {

MeasureLiveDisplay::MeasureLiveDisplay(Ui::frmMeasure& ui, AuxiliaryWindows& windows)
    : ui_(ui), windows_(windows), meters_{{{ui.txtValue1,
                                            ui.lblData1,
                                            ui.lblUnit1,
                                            0,
                                            ui.lblGraph1YLabel,
                                            ui.lblGraph3XLabel,
                                            &SecondForm::txtData1Name,
                                            &YmaxForm::lblGraph1Name,
                                            &YmaxForm::lblGraph1Unit,
                                            {},
                                            {},
                                            {},
                                            false},
                                           {ui.txtValue2,
                                            ui.lblData2,
                                            ui.lblUnit2,
                                            1,
                                            ui.lblGraph2YLabel,
                                            ui.lblGraph3YLabel,
                                            &SecondForm::txtData2Name,
                                            &YmaxForm::lblGraph2Name,
                                            &YmaxForm::lblGraph2Unit,
                                            {},
                                            {},
                                            {},
                                            false}}}
{}

void MeasureLiveDisplay::showValue(Meter meter, const QString& text)
{
    controls(meter).value->setText(text);
}

void MeasureLiveDisplay::showCaptions(Meter meter, const FunctionCaptions& captions)
{
    MeterControls& c = controls(meter);
    c.nameShown = captions.name;
    c.name->setText(captions.name);
    c.unit->setText(captions.unit);
    // Every frame brings its captions again; a tab bar lays itself out anew on each write.
    if (ui_.SSTab1->tabText(c.tab) != captions.name)
        ui_.SSTab1->setTabText(c.tab, captions.name);
    c.graphYLabel->setText(captions.axisLabel);
    c.graph3Label->setText(captions.axisLabel);
    (windows_.frmSecond().use().*c.columnHeader)().setText(captions.axisLabel);
    YmaxForm& ymax = windows_.frmYmax().use();
    (ymax.*c.ymaxName)().setText(captions.name);
    (ymax.*c.ymaxUnit)().setText(captions.unit);
}

QString MeasureLiveDisplay::nameCaption(Meter meter) const
{
    return meters_[indexOf(meter)].nameShown;
}

void MeasureLiveDisplay::showDroppedFrames(Meter meter, long count, const QString& lastReason)
{
    MeterControls& c = controls(meter);
    // Kept out of the way: a hint on the meter's value for whoever looks, and the log.
    const QString text = tr("受信できなかったフレーム: %1 (%2)").arg(count).arg(lastReason);
    c.droppedTip = text;
    if (!c.silent)
        c.value->setToolTip(text);
    // A meter sends many frames a second: log a new reason at once, a lasting one now and then.
    if (lastReason != c.loggedReason || count % 100 == 0) {
        c.loggedReason = lastReason;
        qInfo().noquote() << QStringLiteral("meter %1:").arg(numberOf(meter)) << text;
    }
}

void MeasureLiveDisplay::showSilence(Meter meter, int secondsAgo)
{
    MeterControls& c = controls(meter);
    if (!c.silent) {
        c.silent = true;
        // Only the text colour is set; everything else stays inherited from the window.
        QPalette greyed;
        greyed.setColor(QPalette::Text,
                        c.value->palette().color(QPalette::Disabled, QPalette::Text));
        c.value->setPalette(greyed);
    }
    c.value->setToolTip(tr("最後の値は %1 秒前に受信しました。").arg(secondsAgo));
}

void MeasureLiveDisplay::showHeard(Meter meter)
{
    MeterControls& c = controls(meter);
    c.silent = false;
    c.value->setPalette(QPalette());
    c.value->setToolTip(c.droppedTip);
}

void MeasureLiveDisplay::showPower(const QString& text)
{
    ui_.txtPower->setText(text);
}

void MeasureLiveDisplay::showEnergy(const QString& text)
{
    ui_.txtPowerToday->setText(text);
}

} // namespace pelmora
