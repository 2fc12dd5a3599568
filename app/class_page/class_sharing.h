// 「クラスに表示」 as the main window knows it: the class page of this build, or nothing. A build
// without the class page (no libqrencode for its QR code) makes nothing, and the main window
// shows no button for it; the handlers never ask which build they are in.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace pelmora {

class Dialogs;
class LiveDisplay;
class RunLibrary;
class RunRecord;

class ClassSharing
{
public:
    virtual ~ClassSharing() = default;

    // Where the live readings go, beside the main window: the same texts it shows.
    virtual LiveDisplay& liveDisplay() = 0;
    // 「クラスに表示」: sharing starts if it is off, and its window comes to the front.
    virtual void open() = 0;
};

struct ClassSharingParts
{
    const RunRecord& record;              // the run, as the main window shows it
    std::function<RunLibrary*()> runs;    // the library of runs, once there is one
    QString silentValueText;              // what a silent meter's value shows
    Dialogs& dialogs;
    QWidget* parent = nullptr;            // the main window
};

// Everything in `parts` must outlive what is made.
std::unique_ptr<ClassSharing> makeClassSharing(const ClassSharingParts& parts);

} // namespace pelmora
