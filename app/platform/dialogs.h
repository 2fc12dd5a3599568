// The modal boxes of the program behind one seam: the program shows real Qt boxes, tests plug
// in a scripted responder. Both kinds keep the event loop running while a box is open.
#pragma once

#include <QString>

namespace pelmora {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Modal input box; the typed text, or "" when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    // Modal message box; the button pressed. Enter answers the default button; closing the box
    // (Escape, the close box) answers the button that changes nothing: No, or the only OK.
    virtual MessageResult messageBox(const QString& text, const QString& title, MessageIcon icon,
                                     MessageButtons buttons = MessageButtons::Ok,
                                     MessageResult defaultButton = MessageResult::Ok) = 0;
};

} // namespace pelmora
