// The comparison window frmCompare: the list of kept runs with a check box each (lstRuns), the
// buttons that change the list, the five graphs and the table of the checked runs, the legend,
// the result the summary graph shows, the fitted numbers, and the buttons that take the
// comparison away. It only shows and tells what the user did, naming the run concerned;
// CompareHandler decides. Keys: Space checks a run, F2 edits its condition, Delete deletes it.
#pragma once

#include "compare/comparison.h"
#include "measurement/run_library.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidgetItem;

namespace Ui {
class CompareWindow;
}

namespace pelmora {

// One row of the list.
struct CompareRow
{
    KeptRunSummary run;
    bool checked = false;
};

class CompareWindow : public QWidget
{
    Q_OBJECT

public:
    // Discarded when closed; keep a QPointer to it.
    explicit CompareWindow(QWidget* parent = nullptr);
    ~CompareWindow() override;

    // The list anew; the run that had the focus keeps it when it is still there.
    void showRuns(const std::vector<CompareRow>& rows);
    void setChecked(RunId id, bool checked);
    // What the graphs, the legend, the table and the fitted numbers show.
    void showComparison(std::shared_ptr<const Comparison> comparison);
    void showStatus(const QString& text);
    void setSummaryResult(SummaryResult result);

    // Shows the window, placed on its screen the first time, with the focus on the list.
    void present();

    QPushButton& button(const char* objectName) const;

signals:
    void checkToggled(pelmora::RunId id, bool checked);
    void editConditionClicked(pelmora::RunId id); // cmdEditCondition, F2
    void deleteClicked(pelmora::RunId id);        // cmdDelete, Delete
    void addFilesClicked();                       // cmdAddFiles
    void addFolderClicked();                      // cmdAddFolder
    void summaryResultChosen(pelmora::SummaryResult result);
    void savePictureClicked(); // cmdSavePicture
    void saveTableClicked();   // cmdSaveTable
    void closeClicked();       // cmdClose

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<RunId> currentRun() const;
    void itemChanged(QTreeWidgetItem* item, int column);
    void updateRunButtons();

    std::unique_ptr<Ui::CompareWindow> ui_;
    bool filling_ = false; // the list is being written, not checked by the user
    bool placed_ = false;
};

} // namespace pelmora
