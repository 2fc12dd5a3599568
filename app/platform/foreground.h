// Passing on the right to bring a window to the front, which Windows gives only to the program
// the user is working with (its foreground lock): a program that the user just started may hand
// it to another process, whose window would otherwise only flash in the taskbar.
#pragma once

#include <QtGlobal>

namespace pelmora {

// Lets process `processId` bring its window to the front; nothing where the system has no such
// rule.
void allowToComeForward(qint64 processId);

} // namespace pelmora
