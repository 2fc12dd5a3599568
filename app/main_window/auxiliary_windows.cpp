#include "main_window/auxiliary_windows.h"

#include "main_window/measure_window.h"
#include "platform/window_placement.h"

namespace pelmora {

AuxiliaryWindows::AuxiliaryWindows(MeasureWindow& main, RunRecord& record, QObject* parent)
    : QObject(parent), main_(main), record_(record),
      frmSecond_([this] { return createSecond(); }), frmYmax_([this] { return createYmax(); })
{
    connect(&main_, &MeasureWindow::perSecondClicked, this, [this] { frmSecond_.show(); });
    connect(&main_, &MeasureWindow::axisMaxClicked, this, [this] { frmYmax_.show(); });
}

AuxiliaryWindows::~AuxiliaryWindows() = default;

ResultHandler::SelectRow AuxiliaryWindows::rowSelection()
{
    return [this](int row) { frmSecond_.use().selectRow(row); };
}

std::unique_ptr<SecondForm> AuxiliaryWindows::createSecond()
{
    auto form = std::make_unique<SecondForm>(&main_);
    form->follow(record_);
    connect(form.get(), &SecondForm::closeClicked, this, [this] { frmSecond_.hide(); });
    centreOnScreen(*form);
    return form;
}

std::unique_ptr<YmaxForm> AuxiliaryWindows::createYmax()
{
    auto form = std::make_unique<YmaxForm>(&main_);
    new YmaxHandler(
        *form, record_, [this] { frmYmax_.hide(); }, [this] { frmYmax_.destroy(); });
    centreOnScreen(*form);
    return form;
}

} // namespace pelmora
