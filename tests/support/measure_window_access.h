// The main window's controls, for tests that press and read them as the operator would.
#pragma once

#include "main_window/measure_controller.h"
#include "main_window/measure_window.h"
#include "ui_measure_window.h"

namespace pelmora::test {

class MeasureWindowAccess
{
public:
    static Ui::frmMeasure& ui(MeasureWindow& window) { return window.ui(); }
};

inline Ui::frmMeasure& ui(MeasureController& controller)
{
    return MeasureWindowAccess::ui(controller.window());
}

} // namespace pelmora::test
