/*
 * Wires two SecondaryWindow holders to the factory methods below. The main window's button signals
 * show each window, creating it on first use. The per-second window's close button hides it, and
 * the axis dialog's handler receives two callbacks: one to hide the dialog and one to destroy it.
 */
#include "main_window/auxiliary_windows.h"

#include "main_window/measure_window.h"
#include "platform/window_placement.h"

namespace pelmora {

AuxiliaryWindows::AuxiliaryWindows(MeasureWindow& main, RunRecord& record, QObject* parent)
    : QObject(parent), main_(main), record_(record),
      perSecond_([this] { return createSecond(); }), axisDialog_([this] { return createYmax(); })
{
    connect(&main_, &MeasureWindow::perSecondClicked, this, [this] { perSecond_.show(); });
    connect(&main_, &MeasureWindow::axisMaxClicked, this, [this] { axisDialog_.show(); });
}

AuxiliaryWindows::~AuxiliaryWindows() = default;

ResultHandler::SelectRow AuxiliaryWindows::rowSelection()
{
    // The lambda captures this, so it must not be called after this object is gone. Selecting a
    // row creates the per-second window if it does not exist yet.
    return [this](int row) { perSecond_.use().selectRow(row); };
}

std::unique_ptr<PerSecondWindow> AuxiliaryWindows::createSecond()
{
    // Parented to the main window, so it is a dialog of that window.
    auto form = std::make_unique<PerSecondWindow>(&main_);
    form->follow(record_);
    connect(form.get(), &PerSecondWindow::closeClicked, this, [this] { perSecond_.hide(); });
    centreOnScreen(*form);
    return form;
}

std::unique_ptr<AxisDialog> AuxiliaryWindows::createYmax()
{
    auto form = std::make_unique<AxisDialog>(&main_);
    // The handler gets the callbacks that let the dialog hide itself or have its holder destroy
    // it.
    new AxisDialogHandler(
        *form, record_, [this] { axisDialog_.hide(); }, [this] { axisDialog_.destroy(); });
    centreOnScreen(*form);
    return form;
}

} // namespace pelmora
