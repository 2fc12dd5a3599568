// Live readings on the main window's controls and on the axis dialog, which a write creates,
// hidden, at its first use. It only writes: what was shown is kept in the readings and the
// power.
#pragma once

#include "acquisition/live_display.h"
#include "main_window/measure_window.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <functional>

namespace pelmora {

class AuxiliaryWindows;
class AxisDialog;

class MeasureLiveDisplay : public LiveDisplay
{
    Q_DECLARE_TR_FUNCTIONS(MeasureLiveDisplay)

public:
    // Both must outlive this. captionsShown runs after a meter's captions were shown: the
    // run's record takes them from the readings (the per-second window names its columns
    // after the record).
    MeasureLiveDisplay(MeasureWindow& window, AuxiliaryWindows& windows,
                       std::function<void()> captionsShown = {});

    void showValue(Meter meter, const QString& text) override;
    void showCaptions(Meter meter, const FunctionCaptions& captions) override;
    void showDroppedFrames(Meter meter, long count, const QString& lastReason) override;
    void showSilence(Meter meter, int secondsAgo) override;
    void showHeard(Meter meter) override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& kilowattHours, double wattSeconds) override;

    // What a silent or lost meter's value box shows instead of a reading.
    static QString silentValueText() { return pelmora::silentValueText(); }

private:
    // Where one meter's reading goes. The small windows are reached anew at every write,
    // since a write may be what creates them.
    struct MeterControls
    {
        MeterReadout readout;
        QLabel& (AxisDialog::*ymaxName)() const;
        QLabel& (AxisDialog::*ymaxUnit)() const;
        QString tabShown{};     // the tab caption last written
        QString loggedReason{}; // the reason of dropped frames last logged
        QString droppedTip{};   // the value's hint about dropped frames, kept through a silence
        bool silent = false;
    };

    MeterControls& controls(Meter meter) { return meters_[indexOf(meter)]; }

    QTabWidget& tabs_;
    QLineEdit& power_;
    QLineEdit& energy_;
    AuxiliaryWindows& windows_;
    std::function<void()> captionsShown_;
    std::array<MeterControls, 2> meters_;
};

} // namespace pelmora
