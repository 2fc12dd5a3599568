// What the buttons of the result window do: close discards the window; save writes the run's
// record into a CSV file on the desktop and discards the window, or tells the user why it
// could not and keeps it. The picture buttons write the graphs and results as PNG and PDF beside
// it, or put the picture on the clipboard; the window stays.
#pragma once

#include "measurement/result_csv.h"
#include "measurement/result_picture.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelmora {

class Dialogs;
class ResultForm;
class RunRecord;

class ResultHandler : public QObject
{
    Q_OBJECT

public:
    using FolderLookup = std::function<QString()>;
    using Clock = std::function<QDateTime()>;
    // The graphs' axes and captions and when the run started, for the picture; its points and
    // results are the record's.
    using PictureSource = std::function<ResultPictureData()>;

    // The per-second window as the save uses it. Either may be left empty: the default
    // headers, no selection.
    struct SampleTable
    {
        // The column names it shows at the moment of saving.
        std::function<ColumnHeaders()> headers;
        // Selects a row in its three lists: the save leaves the last row written selected.
        std::function<void(int row)> selectRow;
    };

    // Becomes a child of the form and lives as long as it. record and dialogs must outlive it.
    // The folder and the clock can be replaced by tests.
    ResultHandler(ResultForm& form, const RunRecord& record, Dialogs& dialogs,
                  SampleTable table = {}, FolderLookup desktop = {}, Clock clock = {});

    // A new result window wired to its handler, hidden; discarded when closed.
    static ResultForm* createWindow(const RunRecord& record, Dialogs& dialogs,
                                    QWidget* parent = nullptr, SampleTable table = {},
                                    FolderLookup desktop = {}, Clock clock = {},
                                    PictureSource picture = {});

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
    const RunRecord& record_;
    Dialogs& dialogs_;
    SampleTable table_;
    FolderLookup desktop_;
    Clock clock_;
    PictureSource pictureSource_;

    ResultPictureData pictureData() const;
};

} // namespace pelmora
