// Where results are saved: the desktop, until the teacher chooses another folder (a USB stick,
// the class's shared folder such as \\server\理科\6年1組) or the desktop refuses a save and
// another place is chosen. The choice is remembered across starts, and can be taken back.
// Saving elsewhere changes only the folder: the file's name and bytes stay the program's own.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

namespace pelmora {

class Dialogs;

class SaveFolder
{
public:
    using FolderLookup = std::function<QString()>;

    // `desktop` gives the desktop (the system's, when empty); the choice is kept in
    // `settingsFile` (settings.ini in the program's own folder, when empty).
    explicit SaveFolder(FolderLookup desktop = {}, QString settingsFile = {});

    // The folder chosen, or the desktop.
    QString folder() const;
    bool isDesktop() const;
    // Saves go to `folder` from now on, in this and later starts.
    void choose(const QString& folder);
    // Back to the desktop.
    void useDesktop();

private:
    FolderLookup desktop_;
    QString settingsFile_;
};

// One save into the save folder, as the caller writes it.
struct SaveOutcome
{
    QString error; // empty when the files were written
    // Another folder may do better (not so for a text the file cannot hold).
    bool placeFailed = true;
    bool ok() const { return error.isEmpty(); }
};

struct SaveRequest
{
    std::function<SaveOutcome(const QString& folder)> save;
    QString proposedName; // the name the save gives the file, for the save dialog
    QString filter;       // of the save dialog, e.g. "CSV (*.csv)"
    QString failed;       // the first line of the failure box
    QString title;        // of the failure box
    QString afterFailure; // a last line of the failure box, if any
};

// Saves into the save folder. When that fails the user is told what failed and offered
// 「別の場所に保存」: a save dialog on the proposed name; the folder chosen there becomes the save
// folder and the save is tried there, as often as the user chooses. True when it was saved.
bool saveOrChooseElsewhere(Dialogs& dialogs, SaveFolder& folder, const SaveRequest& request);

} // namespace pelmora
