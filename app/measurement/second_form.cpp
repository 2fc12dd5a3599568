/*
 * Builds the per-second window from its generated form and exposes its widgets and the
 * PerSecondLists operations over three list widgets. appendSample and clearLists change all three
 * lists together, so row i of each belongs to the same sample. follow() copies a RunRecord's
 * headers and samples now, then tracks its captionsChanged, cleared and sampleAppended signals.
 * Closing only hides the window.
 */
#include "measurement/second_form.h"

#include "measurement/run_record.h"
#include "ui_second_form.h"

#include <QCloseEvent>

namespace pelmora {
namespace {

// Copies each row's text in row order; an empty list gives an empty QStringList.
QStringList entriesOf(const QListWidget& list)
{
    QStringList entries;
    entries.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        entries.append(list.item(i)->text());
    return entries;
}

void setPointSize(QWidget& widget, double points)
{
    QFont font = widget.font();
    font.setPointSizeF(points);
    widget.setFont(font);
}

} // namespace

SecondForm::SecondForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::SecondForm>())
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
    connect(ui_->cmdClose, &QPushButton::clicked, this, &SecondForm::closeClicked);
    // The headers are only read: start on the button rather than in a box.
    ui_->cmdClose->setFocus();
}

SecondForm::~SecondForm() = default;

QLineEdit& SecondForm::txtData1Name() const
{
    return *ui_->txtData1Name;
}

QLineEdit& SecondForm::txtData2Name() const
{
    return *ui_->txtData2Name;
}

QLineEdit& SecondForm::Text3() const
{
    return *ui_->Text3;
}

QListWidget& SecondForm::lstData1List() const
{
    return *ui_->lstData1List;
}

QListWidget& SecondForm::lstData2List() const
{
    return *ui_->lstData2List;
}

QListWidget& SecondForm::lstPowerList() const
{
    return *ui_->lstPowerList;
}

QPushButton& SecondForm::cmdClose() const
{
    return *ui_->cmdClose;
}

void SecondForm::clearLists()
{
    ui_->lstData1List->clear();
    ui_->lstData2List->clear();
    ui_->lstPowerList->clear();
}

void SecondForm::appendSample(const QString& data1, const QString& data2, const QString& power)
{
    ui_->lstData1List->addItem(data1);
    ui_->lstData2List->addItem(data2);
    ui_->lstPowerList->addItem(power);
}

void SecondForm::follow(const RunRecord& record)
{
    // Reads the headers afresh on every call, so the same lambda serves both the first fill and
    // each captionsChanged.
    auto showHeaders = [this, &record] {
        const ColumnHeaders headers = record.columnHeaders();
        ui_->Text3->setText(headers.power);
        ui_->txtData1Name->setText(headers.meter1);
        ui_->txtData2Name->setText(headers.meter2);
    };
    showHeaders();
    connect(&record, &RunRecord::captionsChanged, this, showHeaders);
    // Existing rows are dropped before the record's samples are copied, so the lists start row for
    // row equal to the record.
    clearLists();
    for (const RunSample& sample : record.samples())
        appendSample(sample.meter1Text, sample.meter2Text, sample.powerText);
    connect(&record, &RunRecord::cleared, this, &SecondForm::clearLists);
    // The new row is read from the record by its index and appended at the end. It matches
    // record.sample(index) because the lists were made equal to the record above.
    connect(&record, &RunRecord::sampleAppended, this, [this, &record](int index) {
        const RunSample& sample = record.sample(index);
        appendSample(sample.meter1Text, sample.meter2Text, sample.powerText);
    });
}

QStringList SecondForm::powerEntries() const
{
    return entriesOf(*ui_->lstPowerList);
}

QStringList SecondForm::data1Entries() const
{
    return entriesOf(*ui_->lstData1List);
}

QStringList SecondForm::data2Entries() const
{
    return entriesOf(*ui_->lstData2List);
}

void SecondForm::selectRow(int row)
{
    // Setting the same row in all three lists highlights one sample across the columns.
    for (QListWidget* list : {ui_->lstPowerList, ui_->lstData1List, ui_->lstData2List})
        list->setCurrentRow(row);
}

void SecondForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the widget open by Qt's rules. hide() then takes it off screen,
    // while its lists and their rows are kept.
    event->ignore();
    hide();
}

} // namespace pelmora
