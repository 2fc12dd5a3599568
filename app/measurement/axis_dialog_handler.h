// What the axis-maximum dialog does: its load handling fills the three choices and presets
// them from the run record's Y maxima as the graphs' boxes show them; OK sets the choices as the
// record's maxima, for each graph whose setting changed (its view redraws it); cancel and the
// close box discard what was typed.
#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QString;

namespace pelmora {

class RunRecord;
class AxisDialog;

class AxisDialogHandler : public QObject
{
    Q_OBJECT

public:
    // Runs the load handling and wires the buttons. Becomes a child of the form and lives as
    // long as it; the record must outlive it. `hide` hides the dialog and keeps it; `destroy`
    // discards it (the next use builds a new one).
    AxisDialogHandler(AxisDialog& form, RunRecord& record, std::function<void()> hide,
                std::function<void()> destroy);

    // The choices "1000" down to "1".
    static void fillChoices(QComboBox& combo);

    void confirm(); // cmdOK
    void cancel();  // cmdCancel, close box

private:
    AxisDialog& form_;
    RunRecord& record_;
    std::function<void()> hide_;
    std::function<void()> destroy_;
};

} // namespace pelmora
