#include "measurement/result_handler.h"

#include "measurement/result_form.h"
#include "measurement/run_record.h"
#include "platform/dialogs.h"
#include "text/csv_file.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelmora {

ResultHandler::ResultHandler(ResultForm& form, const RunRecord& record, Dialogs& dialogs,
                             SampleTable table, FolderLookup desktop, Clock clock)
    : QObject(&form), form_(&form), record_(record), dialogs_(dialogs), table_(std::move(table)),
      desktop_(desktop ? std::move(desktop) : FolderLookup(&desktopFolder)),
      clock_(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    connect(&form, &ResultForm::closeClicked, this, &ResultHandler::close);
    connect(&form, &ResultForm::saveClicked, this, &ResultHandler::save);
    connect(&form, &ResultForm::savePictureClicked, this, &ResultHandler::savePicture);
    connect(&form, &ResultForm::copyPictureClicked, this, &ResultHandler::copyPicture);
}

ResultForm* ResultHandler::createWindow(const RunRecord& record, Dialogs& dialogs, QWidget* parent,
                                        SampleTable table, FolderLookup desktop, Clock clock,
                                        PictureSource picture)
{
    auto* form = new ResultForm(parent);
    auto* handler = new ResultHandler(*form, record, dialogs, std::move(table), std::move(desktop),
                                      std::move(clock));
    handler->setPictureSource(std::move(picture));
    return form;
}

void ResultHandler::close()
{
    if (form_)
        form_->close();
}

bool ResultHandler::save()
{
    if (!form_)
        return false;
    const ColumnHeaders headers = table_.headers ? table_.headers() : ColumnHeaders{};
    if (record_.tickCount() > 0 && table_.selectRow)
        table_.selectRow(record_.tickCount() - 1);
    const CsvFileResult saved = saveResultCsv(desktop_(), clock_(), record_, headers);
    if (!saved.ok()) {
        // The results stay on the screen so that the user can mend the cause and save again.
        dialogs_.messageBox(
            tr("測定結果をCSVファイルに保存できませんでした。\n%1").arg(saved.error),
            tr("保存できません"), MessageIcon::Error);
        return false;
    }
    form_->close();
    return true;
}

} // namespace pelmora

namespace pelmora {

ResultPictureData ResultHandler::pictureData() const
{
    ResultPictureData data = pictureSource_ ? pictureSource_() : ResultPictureData{};
    // What each graph was given, tick by tick, as the run plotted it.
    for (PictureGraph& graph : data.graphs) {
        graph.points.clear();
        graph.points.reserve(record_.samples().size());
    }
    int second = 0;
    for (const RunSample& sample : record_.samples()) {
        const RunInput& v = sample.values;
        ++second;
        data.graphs[0].points.emplace_back(second, v.meter1);
        data.graphs[1].points.emplace_back(second, v.meter2);
        data.graphs[2].points.emplace_back(second, static_cast<double>(v.power));
        data.graphs[3].points.emplace_back(v.meter1, v.meter2);
    }
    data.results = record_.results();
    return data;
}

bool ResultHandler::savePicture()
{
    if (!form_)
        return false;
    const PictureFilesResult saved =
        saveResultPicture(desktop_(), resultFileStem(clock_()), pictureData());
    if (!saved.ok()) {
        dialogs_.messageBox(tr("グラフを画像に保存できませんでした。\n%1").arg(saved.error),
                            tr("保存できません"), MessageIcon::Error);
        return false;
    }
    return true;
}

void ResultHandler::copyPicture()
{
    if (!form_)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(resultPictureImage(pictureData()));
}

} // namespace pelmora
