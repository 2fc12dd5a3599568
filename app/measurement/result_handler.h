// What the buttons of the result window do: close discards the window; save writes the CSV file
// onto the desktop and discards the window, or tells the user why it could not and keeps it.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelmora {

class Dialogs;
class PerSecondLists;
class ResultForm;

class ResultHandler : public QObject
{
    Q_OBJECT

public:
    using FolderLookup = std::function<QString()>;
    using Clock = std::function<QDateTime()>;

    // Becomes a child of the form and lives as long as it. lists and dialogs must outlive it.
    // The folder and the clock can be replaced by tests.
    ResultHandler(ResultForm& form, PerSecondLists& lists, Dialogs& dialogs,
                  FolderLookup desktop = {}, Clock clock = {});

    // A new result window wired to its handler, hidden; discarded when closed.
    static ResultForm* createWindow(PerSecondLists& lists, Dialogs& dialogs,
                                    QWidget* parent = nullptr, FolderLookup desktop = {},
                                    Clock clock = {});

    void close(); // cmdCheck
    // cmdMakeFile; true when the file was written (the window is then closing).
    bool save();

private:
    QPointer<ResultForm> form_;
    PerSecondLists& lists_;
    Dialogs& dialogs_;
    FolderLookup desktop_;
    Clock clock_;
};

} // namespace pelmora
