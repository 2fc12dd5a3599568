#include "measurement/result_handler.h"

#include "measurement/result_csv.h"
#include "measurement/result_window.h"
#include "measurement/result_picture.h"
#include "measurement/run_record.h"
#include "platform/dialogs.h"
#include "text/csv_file.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelmora {

ResultHandler::ResultHandler(ResultWindow& form, const RunRecord& record, Dialogs& dialogs,
                             Options options)
    : QObject(&form), form_(&form), record_(record), dialogs_(dialogs),
      folder_(options.folder ? std::move(options.folder) : FolderLookup(&desktopFolder)),
      clock_(options.clock ? std::move(options.clock) : Clock(&QDateTime::currentDateTime)),
      selectRow_(std::move(options.selectRow))
{
    connect(&form, &ResultWindow::closeClicked, this, &ResultHandler::close);
    connect(&form, &ResultWindow::saveClicked, this, &ResultHandler::save);
    connect(&form, &ResultWindow::savePictureClicked, this, &ResultHandler::savePicture);
    connect(&form, &ResultWindow::copyPictureClicked, this, &ResultHandler::copyPicture);
    connect(&record, &RunRecord::cleared, this, &ResultHandler::showResults);
    connect(&record, &RunRecord::finished, this, &ResultHandler::showResults);
    showResults();
}

ResultWindow* ResultHandler::createWindow(const RunRecord& record, Dialogs& dialogs, QWidget* parent,
                                        Options options)
{
    auto* form = new ResultWindow(parent);
    new ResultHandler(*form, record, dialogs, std::move(options));
    return form;
}

void ResultHandler::showResults()
{
    if (form_)
        form_->setResultTexts(record_.results());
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
    if (record_.tickCount() > 0 && selectRow_)
        selectRow_(record_.tickCount() - 1);
    const CsvFileResult saved = saveResultCsv(folder_(), clock_(), record_);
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

bool ResultHandler::savePicture()
{
    if (!form_)
        return false;
    const PictureFilesResult saved =
        saveResultPicture(folder_(), resultFileStem(clock_()), resultPictureData(record_));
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
        clipboard->setImage(resultPictureImage(resultPictureData(record_)));
}

} // namespace pelmora
