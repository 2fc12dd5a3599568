#include "main_window/auxiliary_windows.h"

#include "main_window/measure_window.h"
#include "measurement/ymax_handler.h"
#include "platform/window_placement.h"

namespace pelmora {

AuxiliaryWindows::AuxiliaryWindows(MeasureWindow& main, QObject* parent)
    : QObject(parent), main_(main), frmSecond_([this] { return createSecond(); }),
      frmYmax_([this] { return createYmax(); })
{
    connect(&main_, &MeasureWindow::perSecondClicked, this, [this] { frmSecond_.show(); });
    connect(&main_, &MeasureWindow::axisMaxClicked, this, [this] { frmYmax_.show(); });
}

AuxiliaryWindows::~AuxiliaryWindows() = default;

std::unique_ptr<SecondForm> AuxiliaryWindows::createSecond()
{
    auto form = std::make_unique<SecondForm>(&main_);
    connect(form.get(), &SecondForm::closeClicked, this, [this] { frmSecond_.hide(); });
    centreOnScreen(*form);
    return form;
}

std::unique_ptr<YmaxForm> AuxiliaryWindows::createYmax()
{
    auto form = std::make_unique<YmaxForm>(&main_);
    const GraphPanel graphs = main_.graphPanel();
    new YmaxHandler(
        *form,
        {&graphs.meter1OverTime.yMaximum, &graphs.meter2OverTime.yMaximum,
         &graphs.powerOverTime.yMaximum, &graphs.meter2OverMeter1.xMaximum,
         &graphs.meter2OverMeter1.yMaximum},
        [this] { frmYmax_.hide(); }, [this] { frmYmax_.destroy(); });
    centreOnScreen(*form);
    return form;
}

} // namespace pelmora
