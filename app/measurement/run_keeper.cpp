/*
 * Mirrors the record into a RecoveryFile as its signals arrive. The first sample starts the file
 * from the record's current state, each sample appends a line numbered from 1, and caption and
 * axis changes append theirs. Clearing the record or showing the results discards the file.
 * setPath discards the current file before making a new one at the new path. offerUnfinishedRun
 * checks for a leftover file at start-up, reports a damaged one, asks about one with ticks, and
 * retires the file unless a save that was asked for was given up.
 */
#include "measurement/run_keeper.h"

#include "measurement/result_csv.h"
#include "measurement/run_record.h"
#include "measurement/save_folder.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace pelmora {
namespace {

// A local tr gives this file's strings the RunKeeper context, which offerUnfinishedRun, as a free
// function, would otherwise lack.
QString tr(const char* text)
{
    return QCoreApplication::translate("RunKeeper", text);
}

} // namespace

RunKeeper::RunKeeper(const RunRecord& record, QString path, QObject* parent, FileRemover remove)
    : QObject(parent), record_(record), path_(std::move(path)), remove_(std::move(remove)),
      file_(std::make_unique<RecoveryFile>(path_, remove_))
{
    connect(&record, &RunRecord::cleared, this, [this] { file_->discard(); });
    connect(&record, &RunRecord::sampleAppended, this, &RunKeeper::sampleAppended);
    // Changes while the file is open are the run's; before its first tick the header has them.
    connect(&record, &RunRecord::captionsChanged, this,
            [this] { file_->appendCaptions(record_.captions()); });
    connect(&record, &RunRecord::axesChanged, this,
            [this](GraphId graph) { file_->appendAxes(graph, record_.axes(graph)); });
}

void RunKeeper::setPath(QString path)
{
    // The old file is discarded first, so changing the path does not leave a copy behind under the
    // old name.
    file_->discard();
    path_ = std::move(path);
    file_ = std::make_unique<RecoveryFile>(path_, remove_);
}

void RunKeeper::resultsShown()
{
    file_->discard();
}

void RunKeeper::sampleAppended(int index)
{
    // Without the copy the run still goes; only the safety net is missing.
    if (index == 0 && !file_->begin(record_))
        qWarning().noquote() << "the run is not kept on disk:" << file_->error();
    file_->appendSample(index + 1, record_.sample(index));
}

void offerUnfinishedRun(Dialogs& dialogs, const QString& path, SaveFolder& folder,
                        const QDateTime& now, const FileRemover& remove, const KeepRun& keep)
{
    const RecoveryCheck check = checkRecoveryFile(path, remove);
    switch (check.status) {
    case RecoveryCheck::Status::None:
        return;
    case RecoveryCheck::Status::Damaged:
        // When the damaged file could be put aside, the user is told its new name; otherwise the
        // original path is shown.
        dialogs.messageBox(check.asidePath.isEmpty()
                               ? tr("前回の測定の記録が壊れていて読めませんでした。\n%1\n%2")
                                     .arg(check.error, QDir::toNativeSeparators(path))
                               : tr("前回の測定の記録が壊れていて読めませんでした。\n%1\n"
                                    "記録は「%2」として残してあります。")
                                     .arg(check.error, QDir::toNativeSeparators(check.asidePath)),
                           tr("前回の測定"), MessageIcon::Warning);
        return;
    case RecoveryCheck::Status::Found:
        break;
    }
    // A record without a single tick holds nothing worth asking about.
    if (check.run->tickCount() > 0) {
        const QString question =
            folder.isDesktop()
                ? tr("前回の測定が途中で終了しました。記録された %1 秒分のデータをデスクトップに"
                     "保存しますか?")
                      .arg(check.run->tickCount())
                : tr("前回の測定が途中で終了しました。記録された %1 秒分のデータを「%2」に"
                     "保存しますか?")
                      .arg(check.run->tickCount())
                      .arg(QDir::toNativeSeparators(folder.folder()));
        const MessageResult answer =
            dialogs.messageBox(question, tr("前回の測定"), MessageIcon::Question,
                               MessageButtons::YesNo, MessageResult::Yes);
        if (answer == MessageResult::Yes) {
            const RunRecord& run = *check.run;
            SaveRequest request = resultCsvSaveRequest(run, now);
            request.failed = tr("前回の測定のデータを保存できませんでした。");
            request.title = tr("保存できません");
            request.afterFailure = tr("保存しなければ、次に起動したときに、もう一度たずねます。");
            // If the user gives up saving, the early return leaves the file in place so the next
            // start asks again, and keep is not called.
            if (!saveOrChooseElsewhere(dialogs, folder, request))
                return;
            if (keep)
                keep(run);
        }
    }
    // Reached after No, after a successful save, and for a record without ticks.
    retireRecoveryFile(path, remove);
}

} // namespace pelmora
