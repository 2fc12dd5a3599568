// What a control says it is to assistive technology. Labels and buttons are read by the text
// they show, so what they are goes into their description; text boxes, lists and combo boxes
// have a name that says what they hold.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

namespace pelmora::test {

inline bool readAsShown(const QWidget& control)
{
    return qobject_cast<const QLabel*>(&control) != nullptr ||
           qobject_cast<const QPushButton*>(&control) != nullptr;
}

// The description of a label or button, the accessible name of anything else.
inline QString whatItIs(const QWidget& control)
{
    return readAsShown(control) ? control.accessibleDescription() : control.accessibleName();
}

// Says what the control is, in Japanese; a label or button has no fixed name hiding its text.
inline bool saysInJapaneseWhatItIs(const QWidget& control)
{
    const QString what = whatItIs(control);
    const bool japanese =
        std::any_of(what.begin(), what.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    return japanese && (!readAsShown(control) || control.accessibleName().isEmpty());
}

} // namespace pelmora::test
