// Reads result files as the comparison window's 「ファイルから追加」 does, keeps each run in a
// library of runs in LIBRARY_FOLDER, reads it back from there and prints what it holds, one line
// a file. Run by both builds on both builds' files, the lines must agree: a file saved on Windows
// reads the same on Linux and the other way round. The exit status says whether every file was
// read, kept and read back whole.
//   pelmora-runs-driver LIBRARY_FOLDER FILE...
#include "measurement/result_csv_reader.h"
#include "measurement/run_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pelmora-runs-driver LIBRARY_FOLDER FILE...\n");
        return 2;
    }
    pelmora::RunLibrary library(QDir(args[1]).filePath(QStringLiteral("runs.sqlite")));
    if (!library.isOpen()) {
        std::fprintf(stderr, "pelmora-runs-driver: no library: %s\n", library.error().toUtf8().constData());
        return 1;
    }
    int status = 0;
    for (const QString& path : args.mid(2)) {
        const pelmora::ResultCsvRead read = pelmora::readResultCsvFile(path);
        if (!read.ok()) {
            std::fprintf(stderr, "%s\n", read.error.message().toUtf8().constData());
            status = 1;
            continue;
        }
        const pelmora::RunRecord& record = *read.run->record;
        const std::optional<pelmora::RunId> id = library.add(record, read.run->condition);
        const std::optional<pelmora::KeptRun> kept = id ? library.load(*id) : std::nullopt;
        if (!kept || static_cast<int>(kept->samples.size()) != record.tickCount()) {
            std::fprintf(stderr, "%s: not kept whole: %s\n",
                         QFileInfo(path).fileName().toUtf8().constData(),
                         library.error().toUtf8().constData());
            status = 1;
            continue;
        }
        const pelmora::KeptRunSummary& run = kept->summary;
        QStringList ticks;
        for (const pelmora::RunSample& sample : kept->samples)
            ticks << sample.meter1Text + QLatin1Char('/') + sample.meter2Text + QLatin1Char('/') +
                         sample.powerText;
        // UTF-8 on both systems, so that the two builds' lines compare byte for byte.
        const QString line =
            QStringLiteral("%1: %2, %3 | %4 | %5 ticks, %6 s, %7 W, %8 W, %9 J | ")
                .arg(run.condition, kept->columns.meter1, kept->columns.meter2,
                     run.startedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(run.tickCount)
                .arg(run.timeText, run.meanPowerText, run.peakPowerText, run.energyText) +
            ticks.join(QLatin1Char(' '));
        std::printf("%s\n", line.toUtf8().constData());
    }
    return status;
}
