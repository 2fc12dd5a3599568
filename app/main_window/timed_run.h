// The timed measurement run: the measure button asks for the time and starts the run's timer;
// every tick takes one sample into the run's record and counts down; the last tick finishes the
// record, keeps it in the library of runs and shows the result window, whose condition goes to
// the run kept. The record is the run's only store: the graphs, the per-second window, the
// result window, its files, the copy kept on disk and the library follow it.
#pragma once

#include "measurement/result_window.h"
#include "measurement/result_handler.h"
#include "measurement/run_keeper.h"
#include "measurement/run_library.h"
#include "measurement/run_record.h"
#include "platform/secondary_window.h"

#include <QObject>
#include <functional>
#include <optional>

class QLabel;

namespace pelmora {

class Dialogs;
class IntervalTimer;
class KeepAwake;

class TimedRun : public QObject
{
    Q_OBJECT
public:
    // The meters' values and the power as they were left last, sampled at every tick.
    using InputSource = std::function<RunInput()>;
    // What the meters are called as the main window shows them, taken when the run starts and
    // at every tick.
    using CaptionSource = std::function<RunCaptions()>;

    // Controls of the main window that the run writes.
    struct Controls
    {
        QLabel& lblRestMsg;
        QLabel& lblCount;
        QLabel& lblSecondMsg;
        QLabel& lblMsg;
        IntervalTimer& runTimer;
    };

    // Everything passed in must outlive the run. The result window is a window of its own,
    // owned by resultParent when one is given.
    TimedRun(RunRecord& record, const Controls& controls, InputSource input, Dialogs& dialogs,
             QWidget* resultParent = nullptr);
    ~TimedRun() override;

    // Where the samples and captions come from from now on (tests give their own).
    void setInputSource(InputSource input) { input_ = std::move(input); }
    void setCaptionSource(CaptionSource captions) { captions_ = std::move(captions); }
    // Where and when the result windows created from now on save (by default the desktop, now),
    // and the per-second window's selection they leave (none by default).
    void setSaveTarget(ResultHandler::FolderLookup folder, ResultHandler::Clock clock = {})
    {
        resultOptions_.folder = std::move(folder);
        resultOptions_.clock = std::move(clock);
    }
    void setRowSelection(ResultHandler::SelectRow select)
    {
        resultOptions_.selectRow = std::move(select);
    }
    // What the result windows' 「くらべる」 opens (none: the button is not shown).
    void setOpenComparison(std::function<void()> open)
    {
        resultOptions_.openComparison = std::move(open);
    }

    // Where the run in progress is kept on disk, tick by tick (by default the program's own
    // folder); a run that ends normally removes it once its results are shown.
    void setRecoveryPath(const QString& path) { keeper_.setPath(path); }
    const QString& recoveryPath() const { return keeper_.path(); }
    // At start-up: a run that never ended left its record behind; the user may save what it
    // holds into the save folder, or let it go.
    void offerUnfinishedRun();

    // Where runs that end, and recovered runs that are saved, are kept (none: nowhere). It must
    // outlive the run.
    void setRunLibrary(RunLibrary* library) { library_ = library; }

    // Keeps the machine awake while the run's timer runs (none: the machine sleeps as the user
    // set it). It must outlive the run.
    void setKeepAwake(KeepAwake* keepAwake);

    void start(); // click of cmdMeasure
    void tick();  // tick of the run's timer
    // The program ends: a run still going stops with it, and the machine may sleep again. Its
    // copy on disk stays, to be offered at the next start.
    void programEnding();

    const RunRecord& record() const { return record_; }
    // The measuring time as last typed, accepted or not: the default of the next prompt.
    const QString& lastEntry() const { return lastEntry_; }
    SecondaryWindow<ResultWindow>& resultWindow() { return resultWindow_; }

private:
    void finish();
    // Keeps a finished run in the library; its id there.
    std::optional<RunId> keep(const RunRecord& run);
    void setAwake(bool awake);
    RunCaptions captions() const { return captions_ ? captions_() : RunCaptions{}; }

    RunRecord& record_;
    Controls controls_;
    InputSource input_;
    CaptionSource captions_;
    Dialogs& dialogs_;
    QWidget* resultParent_;
    ResultHandler::Options resultOptions_;
    QString lastEntry_;
    // Before the result window: its handler hands over a condition typed when it goes.
    RunLibrary* library_ = nullptr;
    std::optional<RunId> keptRun_; // the finished run's place in the library
    SecondaryWindow<ResultWindow> resultWindow_;
    RunKeeper keeper_;
    KeepAwake* keepAwake_ = nullptr;
    bool awake_ = false;
    bool ended_ = false;
};

} // namespace pelmora
