// What the axis-maximum dialog does: its load handling fills the three choices and presets
// them from the graphs' Y-max boxes; OK copies the choices into the axis boxes, whose change
// handling redraws the graphs; cancel and the close box discard what was typed.
#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QLineEdit;

namespace pelmora {

class YmaxForm;

class YmaxHandler : public QObject
{
    Q_OBJECT

public:
    // The main window's axis boxes the dialog reads and writes.
    struct AxisBoxes
    {
        QLineEdit* txtYmax1;
        QLineEdit* txtYmax2;
        QLineEdit* txtYmax;
        QLineEdit* txtXmax3;
        QLineEdit* txtYmax3;
    };

    // Runs the load handling and wires the buttons. Becomes a child of the form and lives as
    // long as it; the boxes must outlive it. `hide` hides the dialog and keeps it; `destroy`
    // discards it (the next use builds a new one).
    YmaxHandler(YmaxForm& form, const AxisBoxes& boxes, std::function<void()> hide,
                std::function<void()> destroy);

    // The choices "1000" down to "1".
    static void fillChoices(QComboBox& combo);

    void confirm(); // cmdOK
    void cancel();  // cmdCancel, close box

private:
    YmaxForm& form_;
    AxisBoxes boxes_;
    std::function<void()> hide_;
    std::function<void()> destroy_;
};

} // namespace pelmora
