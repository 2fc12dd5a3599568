#include "measurement/axis_dialog_handler.h"

#include "measurement/run_record.h"
#include "measurement/axis_dialog.h"
#include "text/number_text.h"

#include <QComboBox>
#include <QStringList>

namespace pelmora {
namespace {

constexpr int kLargestChoice = 1000;

// The combo's text becomes the box's; the list row follows when the text is one of its own.
void preset(QComboBox& combo, const QString& text)
{
    const int row = combo.findText(text, Qt::MatchExactly);
    if (row >= 0)
        combo.setCurrentIndex(row);
    else
        combo.setEditText(text);
}

// A choice is taken as typed: the box shows the text and the axis reads its leading number. A
// graph is redrawn, and so cleared, only when its box would show another text.
void setXMaximum(RunRecord& record, GraphId graph, const QString& text)
{
    if (text != record.axes(graph).xText)
        record.setXMaximum(graph, lenientNumber(text.toStdString()), text);
}

void setYMaximum(RunRecord& record, GraphId graph, const QString& text)
{
    if (text != record.axes(graph).yText)
        record.setYMaximum(graph, lenientNumber(text.toStdString()), text);
}

} // namespace

AxisDialogHandler::AxisDialogHandler(AxisDialog& form, RunRecord& record, std::function<void()> hide,
                         std::function<void()> destroy)
    : QObject(&form), form_(form), record_(record), hide_(std::move(hide)),
      destroy_(std::move(destroy))
{
    fillChoices(form_.meter1Maximum());
    fillChoices(form_.meter2Maximum());
    fillChoices(form_.powerMaximum());
    preset(form_.meter1Maximum(), record_.axes(GraphId::Meter1OverTime).yText);
    preset(form_.meter2Maximum(), record_.axes(GraphId::Meter2OverTime).yText);
    preset(form_.powerMaximum(), record_.axes(GraphId::PowerOverTime).yText);

    connect(&form_, &AxisDialog::okClicked, this, &AxisDialogHandler::confirm);
    connect(&form_, &AxisDialog::cancelClicked, this, &AxisDialogHandler::cancel);
    connect(&form_, &AxisDialog::closeBoxClicked, this, &AxisDialogHandler::cancel);
}

void AxisDialogHandler::fillChoices(QComboBox& combo)
{
    QStringList choices;
    choices.reserve(kLargestChoice);
    for (int i = kLargestChoice; i >= 1; --i)
        choices.append(QString::number(i));
    combo.addItems(choices);
}

void AxisDialogHandler::confirm()
{
    const QString meter1 = form_.meter1Maximum().currentText();
    const QString meter2 = form_.meter2Maximum().currentText();
    setYMaximum(record_, GraphId::Meter1OverTime, meter1);
    setYMaximum(record_, GraphId::Meter2OverTime, meter2);
    setYMaximum(record_, GraphId::PowerOverTime, form_.powerMaximum().currentText());
    // The characteristic's X is meter 1's range, its Y meter 2's.
    setXMaximum(record_, GraphId::Meter2OverMeter1, meter1);
    setYMaximum(record_, GraphId::Meter2OverMeter1, meter2);
    if (hide_)
        hide_();
}

void AxisDialogHandler::cancel()
{
    if (destroy_)
        destroy_();
}

} // namespace pelmora
