#include "measure_live_display.h"

#include "auxiliary_windows.h"
#include "measure_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtGlobal>

namespace pelmora {

MeasureLiveDisplay::MeasureLiveDisplay(Ui::frmMeasure& ui, AuxiliaryWindows& windows)
    : ui_(ui), windows_(windows)
{}

void MeasureLiveDisplay::showValue(int meter, const QString& text)
{
    (meter == 0 ? ui_.txtValue1 : ui_.txtValue2)->setText(text);
}

void MeasureLiveDisplay::showCaptions(int meter, const FunctionCaptions& captions)
{
    const bool first = meter == 0;
    (first ? ui_.lblData1 : ui_.lblData2)->setText(captions.name);
    (first ? ui_.lblUnit1 : ui_.lblUnit2)->setText(captions.unit);
    // Every frame brings its captions again; a tab bar lays itself out anew on each write.
    if (ui_.SSTab1->tabText(meter) != captions.name)
        ui_.SSTab1->setTabText(meter, captions.name);
    (first ? ui_.lblGraph1YLabel : ui_.lblGraph2YLabel)->setText(captions.axisLabel);
    // Graph 3 plots meter 2 against meter 1.
    (first ? ui_.lblGraph3XLabel : ui_.lblGraph3YLabel)->setText(captions.axisLabel);
    SecondForm& second = windows_.frmSecond().use();
    (first ? second.txtData1Name() : second.txtData2Name()).setText(captions.axisLabel);
    YmaxForm& ymax = windows_.frmYmax().use();
    (first ? ymax.lblGraph1Name() : ymax.lblGraph2Name()).setText(captions.name);
    (first ? ymax.lblGraph1Unit() : ymax.lblGraph2Unit()).setText(captions.unit);
}

QString MeasureLiveDisplay::nameCaption(int meter) const
{
    return (meter == 0 ? ui_.lblData1 : ui_.lblData2)->text();
}

void MeasureLiveDisplay::showDroppedFrames(int meter, long count, const QString& lastReason)
{
    // Kept out of the way: a hint on the meter's value for whoever looks, and the log.
    const QString text = tr("受信できなかったフレーム: %1 (%2)").arg(count).arg(lastReason);
    (meter == 0 ? ui_.txtValue1 : ui_.txtValue2)->setToolTip(text);
    // A meter sends many frames a second: log a new reason at once, a lasting one now and then.
    QString& logged = loggedReason_[static_cast<std::size_t>(meter)];
    if (lastReason != logged || count % 100 == 0) {
        logged = lastReason;
        qInfo().noquote() << QStringLiteral("meter %1:").arg(meter + 1) << text;
    }
}

QString MeasureLiveDisplay::powerText() const
{
    return ui_.txtPower->text();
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
