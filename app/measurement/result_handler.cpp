#include "measurement/result_handler.h"

#include "measurement/result_csv.h"
#include "measurement/result_form.h"
#include "platform/dialogs.h"
#include "text/csv_file.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelmora {

ResultHandler::ResultHandler(ResultForm& form, PerSecondLists& lists, Dialogs& dialogs,
                             FolderLookup desktop, Clock clock)
    : QObject(&form), form_(&form), lists_(lists), dialogs_(dialogs),
      desktop_(desktop ? std::move(desktop) : FolderLookup(&desktopFolder)),
      clock_(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{
    connect(&form, &ResultForm::closeClicked, this, &ResultHandler::close);
    connect(&form, &ResultForm::saveClicked, this, &ResultHandler::save);
    connect(&form, &ResultForm::savePictureClicked, this, &ResultHandler::savePicture);
    connect(&form, &ResultForm::copyPictureClicked, this, &ResultHandler::copyPicture);
}

ResultForm* ResultHandler::createWindow(PerSecondLists& lists, Dialogs& dialogs, QWidget* parent,
                                        FolderLookup desktop, Clock clock, PictureSource picture)
{
    auto* form = new ResultForm(parent);
    auto* handler = new ResultHandler(*form, lists, dialogs, std::move(desktop), std::move(clock));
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
    const CsvFileResult saved = saveResultCsv(desktop_(), clock_(), form_->resultTexts(), lists_);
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
    if (form_)
        data.results = form_->resultTexts();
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
