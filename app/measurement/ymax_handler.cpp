#include "measurement/ymax_handler.h"

#include "measurement/graph.h"
#include "measurement/ymax_form.h"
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
void setXMaximum(Graph& graph, const QString& text)
{
    if (text == graph.xMaximumText())
        return;
    graph.setXMaximum(lenientNumber(text.toStdString()), text);
    graph.redraw();
}

void setYMaximum(Graph& graph, const QString& text)
{
    if (text == graph.yMaximumText())
        return;
    graph.setYMaximum(lenientNumber(text.toStdString()), text);
    graph.redraw();
}

} // namespace

YmaxHandler::YmaxHandler(YmaxForm& form, const Graphs& graphs, std::function<void()> hide,
                         std::function<void()> destroy)
    : QObject(&form), form_(form), graphs_(graphs), hide_(std::move(hide)),
      destroy_(std::move(destroy))
{
    fillChoices(form_.cboYmax1());
    fillChoices(form_.cboYmax2());
    fillChoices(form_.cboYmax());
    preset(form_.cboYmax1(), graphs_.meter1OverTime->yMaximumText());
    preset(form_.cboYmax2(), graphs_.meter2OverTime->yMaximumText());
    preset(form_.cboYmax(), graphs_.powerOverTime->yMaximumText());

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
    const QString meter1 = form_.cboYmax1().currentText();
    const QString meter2 = form_.cboYmax2().currentText();
    setYMaximum(*graphs_.meter1OverTime, meter1);
    setYMaximum(*graphs_.meter2OverTime, meter2);
    setYMaximum(*graphs_.powerOverTime, form_.cboYmax().currentText());
    setXMaximum(*graphs_.meter2OverMeter1, meter1);
    setYMaximum(*graphs_.meter2OverMeter1, meter2);
    if (hide_)
        hide_();
}

void YmaxHandler::cancel()
{
    if (destroy_)
        destroy_();
}

} // namespace pelmora
