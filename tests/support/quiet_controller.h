// A main window whose serial controls only record into `log`, whose splash does not hold the
// thread and whose end does not leave the event loop; not started yet.
#pragma once

#include "main_window/measure_controller.h"
#include "recording_comm_control.h"

#include <memory>

namespace pelmora::test {

inline std::unique_ptr<MeasureController> makeQuietController(QStringList& log, Dialogs& dialogs)
{
    MeasureController::Options options;
    options.holdTitle = [] {};
    options.endProgram = [] {};
    return std::make_unique<MeasureController>(
        [&log](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); },
        dialogs, std::move(options));
}

} // namespace pelmora::test
