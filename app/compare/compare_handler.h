// What the comparison window does: it lists the library's runs, newest first, with today's runs
// checked at the start (the 8 newest of them); the checked runs, at most kMostComparedRuns, are
// loaded and compared, and the comparison goes to the graphs, the table and the legend. It
// follows the library: a run kept, deleted or renamed elsewhere (a run ending while the window is
// open) shows at once. Deleting asks first. Runs read from the program's own CSV files (one file,
// several, or every one in a folder) go into the library with their file's name as condition;
// a file already there is not added twice, and a file that is not such a CSV is named with its
// line, nothing of it added. The picture and the table are saved into the save folder.
#pragma once

#include "compare/comparison.h"
#include "measurement/run_library.h"
#include "measurement/save_folder.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace pelmora {

class CompareWindow;
class Dialogs;

class CompareHandler : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    struct Options
    {
        SaveFolder::FolderLookup desktop; // the system's desktop when empty
        QString settingsFile;             // where the save folder is remembered; the default when empty
        Clock clock;                      // now, by default
    };

    // Becomes a child of the form and lives as long as it. The library and dialogs must outlive
    // it; a library that is not open shows an empty list and says why.
    CompareHandler(CompareWindow& form, RunLibrary& library, Dialogs& dialogs, Options options = {});
    ~CompareHandler() override;

    // A new comparison window wired to its handler, hidden; discarded when closed.
    static CompareWindow* createWindow(RunLibrary& library, Dialogs& dialogs,
                                       QWidget* parent = nullptr, Options options = {});

    void setChecked(RunId id, bool checked);
    void editCondition(RunId id);
    // True when the run was deleted.
    bool remove(RunId id);
    void addFiles();
    void addFolder();
    // The runs in `paths` (files or folders) into the library; how many went in.
    int addFrom(const QStringList& paths);
    void setSummaryResult(SummaryResult result);
    bool savePicture();
    bool saveTable();

    // What is compared now; never null.
    std::shared_ptr<const Comparison> comparison() const { return comparison_; }
    std::vector<RunId> checkedRuns() const;

private:
    void reload();
    void compare();
    void orderCheckedAsListed();
    void runAdded(RunId id);
    void runRemoved(RunId id);
    void conditionChanged(RunId id, const QString& condition);
    bool alreadyKept(const RunRecord& record, const QString& condition) const;
    bool save(const SaveRequest& request);

    QPointer<CompareWindow> form_;
    RunLibrary& library_;
    Dialogs& dialogs_;
    SaveFolder folder_;
    Clock clock_;
    std::vector<KeptRunSummary> runs_; // newest first, as the library lists them
    std::vector<RunId> checked_;
    std::map<RunId, KeptRun> loaded_; // the checked runs' ticks, read once
    SummaryResult summaryResult_ = SummaryResult::MeanPower;
    std::shared_ptr<const Comparison> comparison_;
    bool adding_ = false; // runs from files going in: the list follows once, at the end
};

} // namespace pelmora
