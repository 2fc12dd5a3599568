// Live readings on the main window's controls and on the two small windows it owns; writing
// into one of those creates it, hidden, at its first use.
#pragma once

#include "acquisition/live_display.h"

#include <QCoreApplication>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;

namespace Ui {
class frmMeasure;
}

namespace pelmora {

class AuxiliaryWindows;
class SecondForm;
class YmaxForm;

class MeasureLiveDisplay : public LiveDisplay
{
    Q_DECLARE_TR_FUNCTIONS(MeasureLiveDisplay)

public:
    // Both must outlive this.
    MeasureLiveDisplay(Ui::frmMeasure& ui, AuxiliaryWindows& windows);

    void showValue(Meter meter, const QString& text) override;
    void showCaptions(Meter meter, const FunctionCaptions& captions) override;
    QString nameCaption(Meter meter) const override;
    void showDroppedFrames(Meter meter, long count, const QString& lastReason) override;
    void showSilence(Meter meter, int secondsAgo) override;
    void showHeard(Meter meter) override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& text) override;

private:
    // Where one meter's reading goes. The small windows are reached anew at every write,
    // since a write may be what creates them.
    struct MeterControls
    {
        QLineEdit* value;
        QLabel* name;
        QLabel* unit;
        int tab; // its graph's tab in SSTab1
        QLabel* graphYLabel;
        QLabel* graph3Label; // graph 3 plots meter 2 against meter 1
        QLineEdit& (SecondForm::*columnHeader)() const;
        QLabel& (YmaxForm::*ymaxName)() const;
        QLabel& (YmaxForm::*ymaxUnit)() const;
        QString nameShown;    // the name last written
        QString loggedReason; // the reason of dropped frames last logged
        QString droppedTip;   // the value's hint about dropped frames, kept through a silence
        bool silent = false;
    };

    MeterControls& controls(Meter meter) { return meters_[indexOf(meter)]; }

    Ui::frmMeasure& ui_;
    AuxiliaryWindows& windows_;
    std::array<MeterControls, 2> meters_;
};

} // namespace pelmora
