// What the axis-maximum dialog does: its load handling fills the three choices and presets
// them from the graphs' Y maxima as their boxes show them; OK sets the choices as the graphs'
// maxima and redraws each graph whose setting changed; cancel and the close box discard what
// was typed.
#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QString;

namespace pelmora {

class Graph;
class YmaxForm;

class YmaxHandler : public QObject
{
    Q_OBJECT

public:
    // The graphs of the main window whose axes the dialog sets.
    struct Graphs
    {
        Graph* meter1OverTime;
        Graph* meter2OverTime;
        Graph* powerOverTime;
        Graph* meter2OverMeter1; // its X maximum is meter 1's, its Y maximum meter 2's
    };

    // Runs the load handling and wires the buttons. Becomes a child of the form and lives as
    // long as it; the graphs must outlive it. `hide` hides the dialog and keeps it; `destroy`
    // discards it (the next use builds a new one).
    YmaxHandler(YmaxForm& form, const Graphs& graphs, std::function<void()> hide,
                std::function<void()> destroy);

    // The choices "1000" down to "1".
    static void fillChoices(QComboBox& combo);

    void confirm(); // cmdOK
    void cancel();  // cmdCancel, close box

private:
    YmaxForm& form_;
    Graphs graphs_;
    std::function<void()> hide_;
    std::function<void()> destroy_;
};

} // namespace pelmora
