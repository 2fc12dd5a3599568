// The per-second values window frmSecond: the samples of the run record, one row per second in
// three lists under their column headers. It only shows; its owner decides what the button does.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class PerSecondWindow;
}

namespace pelmora {

class RunRecord;

class PerSecondWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PerSecondWindow(QWidget* parent = nullptr);
    ~PerSecondWindow() override;

    QLineEdit& meter1ColumnName() const;
    QLineEdit& meter2ColumnName() const;
    QLineEdit& powerColumnName() const;
    QListWidget& meter1List() const;
    QListWidget& meter2List() const;
    QListWidget& powerList() const;
    QPushButton& closeButton() const;

    // Shows the column names and samples of record and, from now on, every change of names
    // and every sample it appends; a new run empties the lists. The record must outlive the
    // window.
    void follow(const RunRecord& record);

    QStringList powerEntries() const; // lstPowerList
    QStringList data1Entries() const; // lstData1List
    QStringList data2Entries() const; // lstData2List

    // Selects row i of lstPowerList, lstData1List and lstData2List.
    void selectRow(int row);
    // Empties lstData1List, lstData2List and lstPowerList, in this order.
    void clearLists();
    // Appends data1 to lstData1List, data2 to lstData2List and power to lstPowerList.
    void appendSample(const QString& data1, const QString& data2, const QString& power);

signals:
    void closeClicked();

protected:
    // The window has no close box; a close asked for anyway (Alt+F4) hides it like its own
    // button, so a run's samples are not lost before they are saved. The program destroys
    // it only through its holder, which hides it first.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::PerSecondWindow> ui_;
};

} // namespace pelmora
