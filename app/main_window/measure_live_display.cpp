#include "main_window/measure_live_display.h"

#include "main_window/auxiliary_windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QtGlobal>

namespace pelmora {

MeasureLiveDisplay::MeasureLiveDisplay(MeasureWindow& window, AuxiliaryWindows& windows,
                                       std::function<void()> captionsShown)
    : tabs_(window.graphPanel().tabs), power_(window.powerBox()), energy_(window.energyBox()),
      windows_(windows), captionsShown_(std::move(captionsShown)), meters_{{{window.readout(Meter::One), &AxisDialog::meter1Name,
                                   &AxisDialog::meter1Unit},
                                  {window.readout(Meter::Two), &AxisDialog::meter2Name,
                                   &AxisDialog::meter2Unit}}}
{}

void MeasureLiveDisplay::showValue(Meter meter, const QString& text)
{
    controls(meter).readout.value.setText(text);
}

void MeasureLiveDisplay::showCaptions(Meter meter, const FunctionCaptions& captions)
{
    MeterControls& c = controls(meter);
    c.readout.name.setText(captions.name);
    c.readout.unit.setText(captions.unit);
    // Every frame brings its captions again; a tab bar lays itself out anew on each write.
    if (c.tabShown != captions.name) {
        c.tabShown = captions.name;
        tabs_.setTabText(c.readout.tab, captions.name);
    }
    c.readout.graphYLabel.setText(captions.axisLabel);
    c.readout.graph3Label.setText(captions.axisLabel);
    AxisDialog& ymax = windows_.axisDialog().use();
    (ymax.*c.ymaxName)().setText(captions.name);
    (ymax.*c.ymaxUnit)().setText(captions.unit);
    if (captionsShown_)
        captionsShown_();
}

void MeasureLiveDisplay::showDroppedFrames(Meter meter, long count, const QString& lastReason)
{
    MeterControls& c = controls(meter);
    // Kept out of the way: a hint on the meter's value for whoever looks, and the log.
    const QString text = tr("受信できなかったフレーム: %1 (%2)").arg(count).arg(lastReason);
    c.droppedTip = text;
    if (!c.silent)
        c.readout.value.setToolTip(text);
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
        // The last reading no longer stands for what the meter measures; its captions stay.
        c.readout.value.setText(silentValueText());
        // Only the text colour is set; everything else stays inherited from the window.
        QPalette greyed;
        greyed.setColor(QPalette::Text,
                        c.readout.value.palette().color(QPalette::Disabled, QPalette::Text));
        c.readout.value.setPalette(greyed);
    }
    c.readout.value.setToolTip(tr("最後の値は %1 秒前に受信しました。").arg(secondsAgo));
}

void MeasureLiveDisplay::showHeard(Meter meter)
{
    MeterControls& c = controls(meter);
    c.silent = false;
    c.readout.value.setPalette(QPalette());
    c.readout.value.setToolTip(c.droppedTip);
}

void MeasureLiveDisplay::showPower(const QString& text)
{
    power_.setText(text);
}

void MeasureLiveDisplay::showEnergy(const QString& kilowattHours, double)
{
    energy_.setText(kilowattHours);
}

} // namespace pelmora
