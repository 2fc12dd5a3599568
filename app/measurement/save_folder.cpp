/*
 * Keeps the chosen save folder as one key in an INI settings file and falls back to the desktop
 * lookup whenever no settings path is known or the key is empty. Every read builds a new QSettings
 * on that file, so folder() and isDesktop() reflect choose() and useDesktop() right away.
 * saveOrChooseElsewhere loops: it saves into folder(), and on a place failure lets the user pick a
 * file whose folder choose() stores before the next try.
 */
#include "measurement/save_folder.h"

#include "platform/dialogs.h"
#include "platform/state_folder.h"
#include "text/csv_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pelmora {
namespace {

const QString kFolderKey = QStringLiteral("save/folder");

QString tr(const char* text)
{
    return QCoreApplication::translate("SaveFolder", text);
}

} // namespace

// An empty settingsFile becomes settings.ini in stateFolder(). If that is empty too, settingsFile_
// stays empty: folder() gives the desktop, and choose() and useDesktop() do nothing.
SaveFolder::SaveFolder(FolderLookup desktop, QString settingsFile)
    : desktop_(desktop ? std::move(desktop) : FolderLookup(&desktopFolder)),
      settingsFile_(settingsFile.isEmpty() && !stateFolder().isEmpty()
                        ? QDir(stateFolder()).filePath(QStringLiteral("settings.ini"))
                        : std::move(settingsFile))
{}

QString SaveFolder::folder() const
{
    if (settingsFile_.isEmpty())
        return desktop_();
    const QString chosen = QSettings(settingsFile_, QSettings::IniFormat).value(kFolderKey).toString();
    // A missing key and an empty value both mean the desktop, so "never chosen" and "useDesktop()
    // called" read alike.
    return chosen.isEmpty() ? desktop_() : chosen;
}

bool SaveFolder::isDesktop() const
{
    return settingsFile_.isEmpty() ||
           QSettings(settingsFile_, QSettings::IniFormat).value(kFolderKey).toString().isEmpty();
}

void SaveFolder::choose(const QString& folder)
{
    if (settingsFile_.isEmpty())
        return;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    // cleanPath resolves ".." and drops a trailing slash, e.g. "D:/data/../out/" is stored as
    // "D:/out".
    settings.setValue(kFolderKey, QDir::cleanPath(folder));
    settings.sync();
}

void SaveFolder::useDesktop()
{
    if (settingsFile_.isEmpty())
        return;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.remove(kFolderKey);
    settings.sync();
}

bool saveOrChooseElsewhere(Dialogs& dialogs, SaveFolder& folder, const SaveRequest& request)
{
    for (;;) {
        const QString where = folder.folder();
        // Each pass asks for the folder again, so after choose() below the retry goes to the newly
        // picked place.
        const SaveOutcome outcome = request.save(where);
        if (outcome.ok())
            return true;
        QString text = request.failed + QLatin1Char('\n') + outcome.error;
        if (!request.afterFailure.isEmpty())
            text += QLatin1Char('\n') + request.afterFailure;
        // A failure another folder cannot help with ends with a plain error box and no offer of
        // another place.
        if (!outcome.placeFailed) {
            dialogs.messageBox(text, request.title, MessageIcon::Error);
            return false;
        }
        text += QLatin1Char('\n') + tr("「別の場所に保存」で、USBメモリなど書き込める場所を選べます。");
        const MessageResult answer =
            dialogs.messageBox(text, request.title, MessageIcon::Error,
                               MessageButtons::OkSaveElsewhere, MessageResult::SaveElsewhere);
        if (answer != MessageResult::SaveElsewhere)
            return false;
        // A folder that no longer exists, such as a removed USB stick's path, makes the dialog
        // start in the home folder.
        const QString start = QFileInfo(where).isDir() ? where : QDir::homePath();
        const QString chosen = dialogs.saveFileName(
            tr("別の場所に保存"), QDir(start).filePath(request.proposedName), request.filter);
        // Cancelling the dialog gives an empty name and ends the loop without saving.
        if (chosen.isEmpty())
            return false;
        // Only the folder is taken: the file keeps the program's name, and never writes over
        // another.
        folder.choose(QFileInfo(chosen).absolutePath());
    }
}

} // namespace pelmora
