#include "measurement/ymax_handler.h"

#include "measurement/ymax_form.h"

#include <QComboBox>
#include <QLineEdit>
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

} // namespace

YmaxHandler::YmaxHandler(YmaxForm& form, const AxisBoxes& boxes, std::function<void()> hide,
                         std::function<void()> destroy)
    : QObject(&form), form_(form), boxes_(boxes), hide_(std::move(hide)),
      destroy_(std::move(destroy))
{
    fillChoices(form_.cboYmax1());
    fillChoices(form_.cboYmax2());
    fillChoices(form_.cboYmax());
    preset(form_.cboYmax1(), boxes_.txtYmax1->text());
    preset(form_.cboYmax2(), boxes_.txtYmax2->text());
    preset(form_.cboYmax(), boxes_.txtYmax->text());

    connect(&form_, &YmaxForm::okClicked, this, &YmaxHandler::confirm);
    connect(&form_, &YmaxForm::cancelClicked, this, &YmaxHandler::cancel);
    connect(&form_, &YmaxForm::closeBoxClicked, this, &YmaxHandler::cancel);
}

void YmaxHandler::fillChoices(QComboBox& combo)
{
    QStringList choices;
    choices.reserve(kLargestChoice);
    for (int i = kLargestChoice; i >= 1; --i)
        choices.append(QString::number(i));
    combo.addItems(choices);
}

void YmaxHandler::confirm()
{
    // Copied as typed: each box reads its own number, and its change handling redraws.
    const QString graph1 = form_.cboYmax1().currentText();
    const QString graph2 = form_.cboYmax2().currentText();
    boxes_.txtYmax1->setText(graph1);
    boxes_.txtYmax2->setText(graph2);
    boxes_.txtYmax->setText(form_.cboYmax().currentText());
    boxes_.txtXmax3->setText(graph1);
    boxes_.txtYmax3->setText(graph2);
    if (hide_)
        hide_();
}

void YmaxHandler::cancel()
{
    if (destroy_)
        destroy_();
}

} // namespace pelmora
