#include "measurement/run_keeper.h"

#include "measurement/run_record.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace pelmora {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RunKeeper", text);
}

} // namespace

RunKeeper::RunKeeper(const RunRecord& record, QString path, Headers headers, QObject* parent)
    : QObject(parent), record_(record), path_(std::move(path)), headers_(std::move(headers)),
      file_(std::make_unique<RecoveryFile>(path_))
{
    connect(&record, &RunRecord::cleared, this, [this] { file_->discard(); });
    connect(&record, &RunRecord::sampleAppended, this, &RunKeeper::sampleAppended);
}

void RunKeeper::setPath(QString path)
{
    file_->discard();
    path_ = std::move(path);
    file_ = std::make_unique<RecoveryFile>(path_);
}

void RunKeeper::resultsShown()
{
    file_->discard();
}

void RunKeeper::sampleAppended(int index)
{
    if (index == 0) {
        const ColumnHeaders headers = headers_ ? headers_() : ColumnHeaders{};
        // The first tick comes one second after the start.
        const RecoveryHeader header{QDateTime::currentDateTime().addSecs(-1), record_.enteredTime(),
                                    headers.power, headers.meter1, headers.meter2};
        // Without the copy the run still goes; only the safety net is missing.
        if (!file_->begin(header))
            qWarning().noquote() << "the run is not kept on disk:" << file_->error();
    }
    const RunSample& sample = record_.sample(index);
    file_->append(index + 1, sample.powerText, sample.meter1Text, sample.meter2Text);
}

void offerUnfinishedRun(Dialogs& dialogs, const QString& path, const QString& desktop,
                        const QDateTime& now)
{
    const RecoveryCheck check = checkRecoveryFile(path);
    switch (check.status) {
    case RecoveryCheck::Status::None:
        return;
    case RecoveryCheck::Status::Damaged:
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
    if (check.run.seconds() > 0) {
        const MessageResult answer = dialogs.messageBox(
            tr("前回の測定が途中で終了しました。記録された %1 秒分のデータをデスクトップに"
               "保存しますか?")
                .arg(check.run.seconds()),
            tr("前回の測定"), MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes);
        if (answer == MessageResult::Yes) {
            const CsvFileResult saved = saveRecoveredCsv(desktop, now, check.run);
            if (!saved.ok()) {
                dialogs.messageBox(tr("前回の測定のデータを保存できませんでした。\n%1\n"
                                      "次に起動したときに、もう一度たずねます。")
                                       .arg(saved.error),
                                   tr("保存できません"), MessageIcon::Error);
                return;
            }
        }
    }
    QFile::remove(path);
}

} // namespace pelmora
