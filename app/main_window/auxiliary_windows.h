// The main window's two small windows, each created hidden at its first use (a write into
// one of its controls included) and kept until it is destroyed: the per-second values
// window frmSecond, a view of the run's record, and the axis-maximum dialog frmYmax, with the
// buttons that show them.
#pragma once

#include "measurement/result_handler.h"
#include "measurement/per_second_window.h"
#include "measurement/axis_dialog.h"
#include "measurement/axis_dialog_handler.h"
#include "platform/secondary_window.h"

#include <QObject>

namespace pelmora {

class MeasureWindow;
class RunRecord;

class AuxiliaryWindows : public QObject
{
    Q_OBJECT

public:
    // The main window and the record must outlive this; both windows are dialogs of the main
    // window. The per-second window follows the record; the axis dialog sets its axes.
    AuxiliaryWindows(MeasureWindow& main, RunRecord& record, QObject* parent = nullptr);
    ~AuxiliaryWindows() override;

    SecondaryWindow<PerSecondWindow>& perSecondWindow() { return perSecond_; }
    SecondaryWindow<AxisDialog>& axisDialog() { return axisDialog_; }

    // The result window's save leaves the last row written selected in frmSecond's lists;
    // each use creates the window if needed.
    ResultHandler::SelectRow rowSelection();

private:
    std::unique_ptr<PerSecondWindow> createSecond();
    std::unique_ptr<AxisDialog> createYmax();

    MeasureWindow& main_;
    RunRecord& record_;
    SecondaryWindow<PerSecondWindow> perSecond_;
    SecondaryWindow<AxisDialog> axisDialog_;
};

} // namespace pelmora
