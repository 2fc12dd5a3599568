// The modal boxes of the program behind one seam: the program shows real Qt boxes, tests plug
// in a scripted responder. Both kinds keep the event loop running while a box is open.
#pragma once

#include <QString>
#include <QStringList>

namespace pelmora {

enum class MessageIcon { None, Information, Warning, Error, Question };
// OkSaveElsewhere: 「別の場所に保存」 beside OK, after a save that failed.
enum class MessageButtons { Ok, YesNo, OkSaveElsewhere };
enum class MessageResult { Ok, Yes, No, SaveElsewhere };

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

    // Modal save dialog opened on `proposedPath` (its folder and file name); the path chosen,
    // or "" when cancelled. `filter` as Qt's file dialogs take it ("CSV (*.csv)").
    virtual QString saveFileName(const QString& title, const QString& proposedPath,
                                 const QString& filter) = 0;

    // Modal open dialog for one or more existing files, opened on the folder `start`; the files
    // chosen, or none when cancelled.
    virtual QStringList openFileNames(const QString& title, const QString& start,
                                      const QString& filter) = 0;

    // Modal folder chooser opened on `start`; the folder chosen, or "" when cancelled.
    virtual QString folderName(const QString& title, const QString& start) = 0;
};

} // namespace pelmora
