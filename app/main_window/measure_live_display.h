// Live readings on the main window's controls and on the two small windows it owns; writing
// into one of those creates it, hidden, at its first use.
#pragma once

#include "live_display.h"

#include <QCoreApplication>
#include <array>

namespace Ui {
class frmMeasure;
}

namespace pelmora {

class AuxiliaryWindows;

class MeasureLiveDisplay : public LiveDisplay
{
    Q_DECLARE_TR_FUNCTIONS(MeasureLiveDisplay)

public:
    // Both must outlive this.
    MeasureLiveDisplay(Ui::frmMeasure& ui, AuxiliaryWindows& windows);

    void showValue(int meter, const QString& text) override;
    void showCaptions(int meter, const FunctionCaptions& captions) override;
    QString nameCaption(int meter) const override;
    void showDroppedFrames(int meter, long count, const QString& lastReason) override;
    QString powerText() const override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& text) override;

private:
    Ui::frmMeasure& ui_;
    AuxiliaryWindows& windows_;
    std::array<QString, 2> loggedReason_;
};

} // namespace pelmora
