// What the buttons of the result window do: close discards the window; save writes the CSV file
// onto the desktop and discards the window, or tells the user why it could not and keeps it.
// The picture buttons write the graphs and results as PNG and PDF beside it, or put the picture
// on the clipboard; the window stays.
#pragma once

#include "measurement/result_picture.h"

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
    // The run's graphs and samples for the picture; the results come from the window.
    using PictureSource = std::function<ResultPictureData()>;

    // Becomes a child of the form and lives as long as it. lists and dialogs must outlive it.
    // The folder and the clock can be replaced by tests.
    ResultHandler(ResultForm& form, PerSecondLists& lists, Dialogs& dialogs,
                  FolderLookup desktop = {}, Clock clock = {});

    // A new result window wired to its handler, hidden; discarded when closed.
    static ResultForm* createWindow(PerSecondLists& lists, Dialogs& dialogs,
                                    QWidget* parent = nullptr, FolderLookup desktop = {},
                                    Clock clock = {}, PictureSource picture = {});

    void close(); // cmdCheck
    // cmdMakeFile; true when the file was written (the window is then closing).
    bool save();
    // cmdSavePicture; true when both files were written.
    bool savePicture();
    // cmdCopyPicture.
    void copyPicture();

    void setPictureSource(PictureSource source) { pictureSource_ = std::move(source); }

private:
    QPointer<ResultForm> form_;
    PerSecondLists& lists_;
    Dialogs& dialogs_;
    FolderLookup desktop_;
    Clock clock_;
    PictureSource pictureSource_;

    ResultPictureData pictureData() const;
};

} // namespace pelmora
