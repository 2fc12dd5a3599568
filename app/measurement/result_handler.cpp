/*
 * Connects a result window to the run record it reports. Each button signal of the window lands on
 * a slot here, and the record's cleared and finished signals refresh the shown texts. The save
 * folder held here is shown again after anything that may change it. Saving takes one moment from
 * the clock, builds a request and hands it to saveOrChooseElsewhere; a CSV save closes the window
 * only when it succeeds. A typed condition waits in typedCondition_ and is passed on once: when
 * typing ends, a run restarts, comparison opens, or the handler is destroyed.
 */
#include "measurement/result_handler.h"

#include "measurement/result_csv.h"
#include "measurement/result_window.h"
#include "measurement/result_picture.h"
#include "measurement/run_record.h"
#include "platform/dialogs.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <utility>

namespace pelmora {

ResultHandler::ResultHandler(ResultWindow& form, const RunRecord& record, Dialogs& dialogs,
                             Options options)
    : QObject(&form), form_(&form), record_(record), dialogs_(dialogs),
      folder_(std::move(options.folder)),
      clock_(options.clock ? std::move(options.clock) : Clock(&QDateTime::currentDateTime)),
      selectRow_(std::move(options.selectRow)), keepCondition_(std::move(options.keepCondition)),
      openComparison_(std::move(options.openComparison))
{
    connect(&form, &ResultWindow::closeClicked, this, &ResultHandler::close);
    connect(&form, &ResultWindow::saveClicked, this, &ResultHandler::save);
    connect(&form, &ResultWindow::savePictureClicked, this, &ResultHandler::savePicture);
    connect(&form, &ResultWindow::copyPictureClicked, this, &ResultHandler::copyPicture);
    connect(&form, &ResultWindow::saveFolderClicked, this, &ResultHandler::chooseSaveFolder);
    connect(&form, &ResultWindow::desktopFolderClicked, this, &ResultHandler::useDesktop);
    connect(&form, &ResultWindow::conditionEdited, this,
            [this](const QString& condition) { typedCondition_ = condition; });
    connect(&form, &ResultWindow::conditionDone, this, &ResultHandler::keepCondition);
    // The condition just typed is part of what is compared.
    connect(&form, &ResultWindow::compareClicked, this, [this] {
        keepCondition();
        if (openComparison_)
            openComparison_();
    });
    // The compare button is shown only when there is a comparison to open.
    form.compareButton().setVisible(static_cast<bool>(openComparison_));
    connect(&record, &RunRecord::cleared, this, &ResultHandler::runCleared);
    connect(&record, &RunRecord::finished, this, &ResultHandler::showResults);
    // The window is filled at once, in case the record had already finished before this handler
    // existed.
    showResults();
    showSaveFolder();
}

ResultHandler::~ResultHandler()
{
    // The handler dies with its form, so a condition still being typed when the window closes is
    // kept here rather than lost.
    keepCondition();
}

ResultWindow* ResultHandler::createWindow(const RunRecord& record, Dialogs& dialogs, QWidget* parent,
                                        Options options)
{
    auto* form = new ResultWindow(parent);
    // Parented to the form, the handler needs no other owner and is deleted with the window.
    new ResultHandler(*form, record, dialogs, std::move(options));
    return form;
}

void ResultHandler::showResults()
{
    if (form_)
        form_->setResultTexts(record_.results());
}

void ResultHandler::runCleared()
{
    // What was typed belongs to the run before.
    keepCondition();
    if (form_)
        form_->setCondition({});
    showResults();
}

void ResultHandler::keepCondition()
{
    if (!typedCondition_)
        return;
    // The buffer is emptied before the callback runs, so the same text is never passed on twice.
    const QString condition = *std::exchange(typedCondition_, std::nullopt);
    if (keepCondition_)
        keepCondition_(condition);
}

void ResultHandler::close()
{
    if (form_)
        form_->close();
}

void ResultHandler::showSaveFolder()
{
    if (!form_)
        return;
    form_->setSaveFolder(QDir::toNativeSeparators(folder_.folder()));
    form_->desktopFolderButton().setEnabled(!folder_.isDesktop());
}

bool ResultHandler::save()
{
    if (!form_)
        return false;
    // After 60 ticks, for example, row 59 (the last one written) is selected before writing.
    if (record_.tickCount() > 0 && selectRow_)
        selectRow_(record_.tickCount() - 1);
    // One moment for every attempt: another folder gets the same name.
    const QDateTime now = clock_();
    SaveRequest request = resultCsvSaveRequest(record_, now);
    request.failed = tr("測定結果をCSVファイルに保存できませんでした。");
    request.title = tr("保存できません");
    // The results stay on the screen while nothing was written, so that the user can mend the
    // cause and save again.
    const bool saved = saveOrChooseElsewhere(dialogs_, folder_, request);
    showSaveFolder();
    if (!saved)
        return false;
    // form_ is a QPointer, so this test holds only while the window still exists.
    if (form_)
        form_->close();
    return true;
}

bool ResultHandler::savePicture()
{
    if (!form_)
        return false;
    const QDateTime now = clock_();
    const ResultPictureData data = resultPictureData(record_);
    SaveRequest request;
    // The lambda captures now by reference, so a retry in another folder uses the same stem, and
    // the PNG and PDF share one name.
    request.save = [&](const QString& folder) {
        return SaveOutcome{saveResultPicture(folder, resultFileStem(now), data).error};
    };
    request.proposedName = resultFileStem(now) + QStringLiteral(".png");
    request.filter = tr("PNG画像 (*.png)");
    request.failed = tr("グラフを画像に保存できませんでした。");
    request.title = tr("保存できません");
    const bool saved = saveOrChooseElsewhere(dialogs_, folder_, request);
    showSaveFolder();
    return saved;
}

void ResultHandler::chooseSaveFolder()
{
    const QString chosen = dialogs_.folderName(tr("保存先の選択"), folder_.folder());
    if (chosen.isEmpty())
        return;
    folder_.choose(chosen);
    showSaveFolder();
}

void ResultHandler::useDesktop()
{
    folder_.useDesktop();
    showSaveFolder();
}

void ResultHandler::copyPicture()
{
    if (!form_)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(resultPictureImage(resultPictureData(record_)));
}

} // namespace pelmora
