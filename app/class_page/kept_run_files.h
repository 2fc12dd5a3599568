// A kept run's files as the program itself would save them now: its result file (the same
// lines, in Shift_JIS with CR LF, dated the day of saving) and its results picture. The
// library keeps no graph axes, so the picture takes the axes in force on the main window, as a
// run started now would: the time graphs run to the run's measuring time.
#pragma once

#include "measurement/run_library.h"
#include "measurement/run_record.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace pelmora {

// The run again as a finished record, with the axes of `axesInForce`.
std::unique_ptr<RunRecord> keptRunRecord(const KeptRun& run, const RunRecord& axesInForce);

// The result file's bytes; nothing when a text cannot be written in Shift_JIS.
std::optional<QByteArray> keptRunCsv(const KeptRun& run, QDate savedOn);

// The results picture as PNG bytes.
QByteArray keptRunPng(const KeptRun& run, const RunRecord& axesInForce);

// The name the program gives the run's files, without the extension: Sample_ and the stamp of
// its start.
QString keptRunFileStem(const KeptRunSummary& run);

} // namespace pelmora
