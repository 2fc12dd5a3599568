// What the buttons of the result window do, and what it shows: the window follows the run's
// record (empty texts when a run starts, the results when it finishes). Close discards the
// window; save writes the record into a CSV file in the save folder and discards the window, or
// tells the user why it could not, offers another place, and keeps the window while the file is
// not written. The picture buttons write the graphs and results as PNG and PDF beside it, or
// put the picture on the clipboard; the window stays. The window names the save folder, which
// can be changed, or set back to the desktop, before saving. The condition typed into it goes
// to whoever keeps the run, once the typing is over (Enter, the focus elsewhere, a new run, the
// window gone); a new run starts without one.
#pragma once

#include "measurement/save_folder.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace pelmora {

class Dialogs;
class ResultWindow;
class RunRecord;

class ResultHandler : public QObject
{
    Q_OBJECT

public:
    using FolderLookup = std::function<QString()>;
    using Clock = std::function<QDateTime()>;
    // Selects a row of the per-second window: the save leaves the last row written selected.
    using SelectRow = std::function<void(int row)>;
    // Keeps the condition typed for the run on the screen.
    using KeepCondition = std::function<void(const QString& condition)>;

    // The desktop and the time of the saves (by default the system's desktop, now), and the
    // per-second window's selection (none by default), and where the condition goes (nowhere
    // by default). The save folder is the desktop until another is chosen (SaveFolder).
    struct Options
    {
        FolderLookup folder;
        Clock clock;
        SelectRow selectRow;
        KeepCondition keepCondition;
        // cmdCompare: opens the comparison of kept runs (none: the button is hidden).
        std::function<void()> openComparison;
    };

    // Becomes a child of the form and lives as long as it; shows the record's results when
    // it has them. record and dialogs must outlive it.
    ResultHandler(ResultWindow& form, const RunRecord& record, Dialogs& dialogs,
                  Options options = {});
    ~ResultHandler() override;

    // A new result window wired to its handler, hidden; discarded when closed.
    static ResultWindow* createWindow(const RunRecord& record, Dialogs& dialogs,
                                    QWidget* parent = nullptr, Options options = {});

    void close(); // cmdCheck
    // cmdMakeFile; true when the file was written (the window is then closing).
    bool save();
    // cmdSavePicture; true when both files were written.
    bool savePicture();
    // cmdCopyPicture.
    void copyPicture();
    // cmdSaveFolder: a folder chooser; the folder chosen takes the saves from now on.
    void chooseSaveFolder();
    // cmdDesktopFolder.
    void useDesktop();

private:
    void showResults();
    void runCleared();
    void keepCondition();
    void showSaveFolder();

    QPointer<ResultWindow> form_;
    const RunRecord& record_;
    Dialogs& dialogs_;
    SaveFolder folder_;
    Clock clock_;
    SelectRow selectRow_;
    KeepCondition keepCondition_;
    std::function<void()> openComparison_;
    std::optional<QString> typedCondition_; // typed, not yet kept
};

} // namespace pelmora
