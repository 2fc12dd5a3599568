#include "result_csv_harness.h"

#include "fuzz_check.h"
#include "measurement/result_csv.h"
#include "measurement/result_csv_reader.h"
#include "text/shift_jis.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelmora::fuzz {
namespace {

QByteArray fileOf(const QStringList& lines)
{
    const std::optional<QByteArray> bytes = encodeShiftJis(lines.join("\r\n") + "\r\n");
    // A run read from a file has nothing a file cannot hold.
    FUZZ_CHECK(bytes.has_value());
    return *bytes;
}

} // namespace

void ResultCsvHarness::run(std::span<const std::uint8_t> input)
{
    const QByteArray bytes(reinterpret_cast<const char*>(input.data()),
                           static_cast<qsizetype>(input.size()));
    const QString name = QStringLiteral("Sample_200692%1.csv").arg(input.size() % 1000000);
    const ResultCsvRead read = readResultCsv(bytes, name);
    if (!read.ok()) {
        FUZZ_CHECK(!read.error.what.isEmpty());
        FUZZ_CHECK(read.error.path == name);
        // The line is one of the file's, or the one after its last when a line is missing.
        const int lines = static_cast<int>(bytes.count('\n'));
        FUZZ_CHECK(read.error.line >= 0 && read.error.line <= lines + 1);
        FUZZ_CHECK(read.error.line > 0 || bytes.isEmpty() || bytes.size() > kLargestResultCsv);
        return;
    }

    const ResultCsvRun& run = *read.run;
    const RunRecord& record = *run.record;
    FUZZ_CHECK(record.isFinished());
    FUZZ_CHECK(record.tickCount() <= kLongestRun);
    FUZZ_CHECK(run.condition + ".csv" == name);
    FUZZ_CHECK(record.startedAt().date() == run.savedOn);
    FUZZ_CHECK(run.timeOfDayKnown || record.startedAt().time() == QTime(0, 0));

    // Taken means written by the program: saving the run gives these very bytes again.
    const QStringList lines = resultCsvLines(run.savedOn, record);
    FUZZ_CHECK(fileOf(lines) == bytes);
    const ResultCsvRead again = readResultCsv(bytes, name);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(resultCsvLines(again.run->savedOn, *again.run->record) == lines);
}

} // namespace pelmora::fuzz
