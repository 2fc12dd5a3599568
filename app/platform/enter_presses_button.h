// Enter presses the focused button, as Windows users expect. Qt presses a focused button
// with Space, and with Enter only inside dialogs; the program's windows are plain windows.
#pragma once

namespace pelmora {

// Installs, once per application, a filter that makes Return and keypad Enter click the
// focused push button of any window. No button becomes a default: Enter with the focus
// elsewhere does what it did before.
void pressFocusedButtonsWithEnter();

} // namespace pelmora
