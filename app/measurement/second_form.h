// The per-second values window frmSecond: the three lists a timed run fills, one entry per
// second, under their column headers. It only shows; its owner decides what the button does.
#pragma once

#include "measurement/per_second_lists.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class SecondForm;
}

namespace pelmora {

class SecondForm : public QWidget, public PerSecondLists
{
    Q_OBJECT

public:
    explicit SecondForm(QWidget* parent = nullptr);
    ~SecondForm() override;

    QLineEdit& txtData1Name() const;
    QLineEdit& txtData2Name() const;
    QLineEdit& Text3() const;
    QListWidget& lstData1List() const;
    QListWidget& lstData2List() const;
    QListWidget& lstPowerList() const;
    QPushButton& cmdClose() const;

    QString powerHeader() const override;
    QString data1Header() const override;
    QString data2Header() const override;
    QStringList powerEntries() const override;
    QStringList data1Entries() const override;
    QStringList data2Entries() const override;
    void selectRow(int row) override;
    void clearLists() override;
    void appendSample(const QString& data1, const QString& data2, const QString& power) override;

signals:
    void closeClicked();

protected:
    // The window has no close box; a close asked for anyway (Alt+F4) hides it like its own
    // button, so a run's samples are not lost before they are saved. The program destroys
    // it only through its holder, which hides it first.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::SecondForm> ui_;
};

} // namespace pelmora
