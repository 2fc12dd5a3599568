#include "main_window/auxiliary_windows.h"

#include "main_window/measure_window.h"
#include "measurement/ymax_handler.h"
#include "platform/window_placement.h"
#include "ui_measure_window.h"

#include <QPushButton>

namespace pelmora {

AuxiliaryWindows::AuxiliaryWindows(MeasureWindow& main, QObject* parent)
    : QObject(parent), main_(main), frmSecond_([this] { return createSecond(); }),
      frmYmax_([this] { return createYmax(); })
{
    connect(main_.ui().cmdPower_Second, &QPushButton::clicked, this, [this] { frmSecond_.show(); });
    connect(main_.ui().cmdYchange, &QPushButton::clicked, this, [this] { frmYmax_.show(); });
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
    Ui::frmMeasure& ui = main_.ui();
    new YmaxHandler(
        *form, {ui.txtYmax1, ui.txtYmax2, ui.txtYmax, ui.txtXmax3, ui.txtYmax3},
        [this] { frmYmax_.hide(); }, [this] { frmYmax_.destroy(); });
    centreOnScreen(*form);
    return form;
}

} // namespace pelmora
