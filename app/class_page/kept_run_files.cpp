/*
 * Rebuilds a kept run as a finished RunRecord and turns it into the program's file forms: the
 * result CSV bytes, the results picture as PNG and the file name stem. keptRunRecord is the shared
 * path for the CSV and the PNG. It copies the y maxima from the given axes, starts the record with
 * the run's times and sets the x axes. It then replays the samples in order and finishes the
 * record as kept with the stored results.
 */
#include "class_page/kept_run_files.h"

#include "measurement/result_csv.h"
#include "measurement/result_picture.h"
#include "text/csv_file.h"

#include <QBuffer>
#include <QImage>

namespace pelmora {

std::unique_ptr<RunRecord> keptRunRecord(const KeptRun& run, const RunRecord& axesInForce)
{
    auto record = std::make_unique<RunRecord>();
    // Every graph's y maximum and its text come from the axes in force, before the record is
    // started.
    for (const GraphId graph : kAllGraphs) {
        const AxisMaxima& axes = axesInForce.axes(graph);
        record->setYMaximum(graph, axes.y, axes.yText);
    }
    record->start(run.enteredTime, run.summary.measuringTime, run.summary.startedAt);
    // The three time graphs run to the run's measuring time, labelled with the record's time text
    // once it is started.
    for (const GraphId graph :
         {GraphId::PowerOverTime, GraphId::Meter1OverTime, GraphId::Meter2OverTime})
        record->setXMaximum(graph, run.summary.measuringTime, record->timeText());
    // Meter 2 over meter 1 takes as its x maximum the y maximum of meter 1 over time, so meter 1
    // has the same scale on both graphs.
    record->setXMaximum(GraphId::Meter2OverMeter1, record->axes(GraphId::Meter1OverTime).y);
    record->setCaptions(run.captions);
    for (const RunSample& sample : run.samples)
        record->append(sample.values);
    record->finishAsKept(run.results);
    return record;
}

std::optional<QByteArray> keptRunCsv(const KeptRun& run, QDate savedOn)
{
    // A default-constructed record supplies the axes, so the CSV does not depend on the axes shown
    // on the main window.
    const RunRecord axes;
    return csvFileBytes(resultCsvLines(savedOn, *keptRunRecord(run, axes)));
}

QByteArray keptRunPng(const KeptRun& run, const RunRecord& axesInForce)
{
    const QImage image = resultPictureImage(resultPictureData(*keptRunRecord(run, axesInForce)));
    // The PNG is encoded into memory through a QBuffer that writes into `bytes`.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString keptRunFileStem(const KeptRunSummary& run)
{
    // A run without a valid start time is named by its library id instead, e.g. id 7 gives
    // Sample_run7.
    if (run.startedAt.isValid())
        return resultFileStem(run.startedAt);
    return QStringLiteral("Sample_run%1").arg(run.id);
}

} // namespace pelmora
