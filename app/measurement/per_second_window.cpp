/*
 * The per-second window: three read-only column headers and three lists that carry out
 * PerSecondLists, plus accessors to its widgets. follow binds the window to a RunRecord. It shows
 * the record's headers and replays the samples already recorded, then keeps up through
 * captionsChanged, cleared and sampleAppended. Closing only hides the window, so its rows survive
 * until the lists are cleared.
 */
#include "measurement/per_second_window.h"

#include "measurement/run_record.h"
#include "ui_per_second_window.h"

#include <QCloseEvent>

namespace pelmora {
namespace {

// The items' texts in row order; an empty list gives an empty QStringList.
QStringList entriesOf(const QListWidget& list)
{
    QStringList entries;
    entries.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        entries.append(list.item(i)->text());
    return entries;
}

// Sets a fractional point size in code, such as 20.25, keeping the widget's other font settings.
void setPointSize(QWidget& widget, double points)
{
    QFont font = widget.font();
    font.setPointSizeF(points);
    widget.setFont(font);
}

} // namespace

PerSecondWindow::PerSecondWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::PerSecondWindow>())
{
    ui_->setupUi(this);
    // A fixed dialog border without a close box, kept off the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Form files take whole points only.
    for (QLineEdit* header : {ui_->txtData1Name, ui_->txtData2Name, ui_->Text3})
        setPointSize(*header, 20.25);
    for (QListWidget* list : {ui_->lstData1List, ui_->lstData2List, ui_->lstPowerList})
        setPointSize(*list, 14.25);
    // The button only emits closeClicked; whoever listens decides whether the window hides.
    connect(ui_->cmdClose, &QPushButton::clicked, this, &PerSecondWindow::closeClicked);
    // The headers are only read: start on the button rather than in a box.
    ui_->cmdClose->setFocus();
}

PerSecondWindow::~PerSecondWindow() = default;

QLineEdit& PerSecondWindow::meter1ColumnName() const
{
    return *ui_->txtData1Name;
}

QLineEdit& PerSecondWindow::meter2ColumnName() const
{
    return *ui_->txtData2Name;
}

QLineEdit& PerSecondWindow::powerColumnName() const
{
    return *ui_->Text3;
}

QListWidget& PerSecondWindow::meter1List() const
{
    return *ui_->lstData1List;
}

QListWidget& PerSecondWindow::meter2List() const
{
    return *ui_->lstData2List;
}

QListWidget& PerSecondWindow::powerList() const
{
    return *ui_->lstPowerList;
}

QPushButton& PerSecondWindow::closeButton() const
{
    return *ui_->cmdClose;
}

void PerSecondWindow::clearLists()
{
    ui_->lstData1List->clear();
    ui_->lstData2List->clear();
    ui_->lstPowerList->clear();
}

void PerSecondWindow::appendSample(const QString& data1, const QString& data2, const QString& power)
{
    ui_->lstData1List->addItem(data1);
    ui_->lstData2List->addItem(data2);
    ui_->lstPowerList->addItem(power);
}

void PerSecondWindow::follow(const RunRecord& record)
{
    // Runs once now and again on each captionsChanged, so the headers always show the record's
    // current column headers.
    auto showHeaders = [this, &record] {
        const ColumnHeaders headers = record.columnHeaders();
        ui_->Text3->setText(headers.power);
        ui_->txtData1Name->setText(headers.meter1);
        ui_->txtData2Name->setText(headers.meter2);
    };
    showHeaders();
    connect(&record, &RunRecord::captionsChanged, this, showHeaders);
    // The lists are cleared before the replay, so following a record on a window that already has
    // rows does not duplicate them.
    clearLists();
    for (const RunSample& sample : record.samples())
        appendSample(sample.meter1Text, sample.meter2Text, sample.powerText);
    connect(&record, &RunRecord::cleared, this, &PerSecondWindow::clearLists);
    // The signal carries only an index; the texts are read back from the record for that sample.
    connect(&record, &RunRecord::sampleAppended, this, [this, &record](int index) {
        const RunSample& sample = record.sample(index);
        appendSample(sample.meter1Text, sample.meter2Text, sample.powerText);
    });
}

QStringList PerSecondWindow::powerEntries() const
{
    return entriesOf(*ui_->lstPowerList);
}

QStringList PerSecondWindow::data1Entries() const
{
    return entriesOf(*ui_->lstData1List);
}

QStringList PerSecondWindow::data2Entries() const
{
    return entriesOf(*ui_->lstData2List);
}

void PerSecondWindow::selectRow(int row)
{
    // All three lists move to the same row, so a row's meter 1, meter 2 and power entries stay
    // side by side.
    for (QListWidget* list : {ui_->lstPowerList, ui_->lstData1List, ui_->lstData2List})
        list->setCurrentRow(row);
}

void PerSecondWindow::closeEvent(QCloseEvent* event)
{
    // The window has no close box, but a close asked for by the window system still arrives here;
    // ignoring the event and hiding keeps the widget and its lists alive.
    event->ignore();
    hide();
}

} // namespace pelmora
