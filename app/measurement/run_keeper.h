// Keeps the run's record on disk while the run goes, following the record: a new run starts a
// new file at its first tick, every tick adds its sample, a change of captions or axes during
// the run its line, a cleared record (a new start) drops the file, and so does the owner once
// the results are on the screen. At the next start a file left behind means a run that never
// ended, and the user is asked what to do with it.
#pragma once

#include "measurement/recovery_file.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace pelmora {

class SaveFolder;

class Dialogs;
class RunRecord;

class RunKeeper : public QObject
{
    Q_OBJECT

public:
    // record must outlive the keeper. `remove` removes the file once it has done its work.
    RunKeeper(const RunRecord& record, QString path, QObject* parent = nullptr,
              FileRemover remove = removeFile);

    const QString& path() const { return path_; }
    void setPath(QString path);

    // The results are on the screen: the copy on disk has done its work.
    void resultsShown();

private:
    void sampleAppended(int index);

    const RunRecord& record_;
    QString path_;
    FileRemover remove_;
    std::unique_ptr<RecoveryFile> file_;
};

// Keeps a recovered run that the user saved, beside the runs that ended (the library of runs).
using KeepRun = std::function<void(const RunRecord& run)>;

// At start-up: a record found at path is offered for saving as a CSV file in the save folder
// (Yes), or deleted (No). A damaged record is reported and was put aside; a record without a
// tick goes without a question. A save that fails is reported, another place offered, and
// when it is not saved after all the record is kept for the next start. A run saved is also
// given to `keep`. A record dealt with that cannot be deleted is marked finished, and never
// offered again.
void offerUnfinishedRun(Dialogs& dialogs, const QString& path, SaveFolder& folder,
                        const QDateTime& now, const FileRemover& remove = removeFile,
                        const KeepRun& keep = {});

} // namespace pelmora
