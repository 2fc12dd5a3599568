// The timed measurement run: the measure button asks for the time and starts Timer1; every tick
// takes one sample into the run's record, plots it on the four graphs and counts down; the last
// tick finishes the record and shows its results in the result window. The record is the run's
// only store: the per-second window, the result window and the result file read it.
#pragma once

#include "acquisition/function_codes.h"
#include "measurement/result_form.h"
#include "measurement/result_handler.h"
#include "measurement/run_keeper.h"
#include "measurement/run_record.h"
#include "platform/secondary_window.h"

#include <QDateTime>
#include <QObject>
#include <array>
#include <functional>

class QLabel;

namespace pelmora {

class Dialogs;
class Graph;
class IntervalTimer;

class TimedRun : public QObject
{
    Q_OBJECT
public:
    // The meters' values and the power as they were left last, sampled at every tick.
    using InputSource = std::function<RunInput()>;
    // The meters' quantity names and axis labels as the main window shows them, for the tab
    // names and captions of the results picture; "No Data" where a meter has none.
    using MeterCaptions = std::function<std::array<FunctionCaptions, 2>()>;

    // Controls of the main window that the run writes.
    struct Controls
    {
        QLabel& lblRestMsg;
        QLabel& lblCount;
        QLabel& lblSecondMsg;
        QLabel& lblMsg;
        Graph& meter1OverTime;
        Graph& meter2OverTime;
        Graph& powerOverTime;
        Graph& meter2OverMeter1;
        IntervalTimer& timer1;
    };

    // Everything passed in must outlive the run. The result window is a window of its own,
    // owned by resultParent when one is given.
    TimedRun(const Controls& controls, InputSource input, Dialogs& dialogs,
             QWidget* resultParent = nullptr);
    ~TimedRun() override;

    // Where the samples come from from now on (tests give their own).
    void setInputSource(InputSource input) { input_ = std::move(input); }
    // The per-second window as the result window's save uses it, and where and when the save
    // writes (by default the desktop, now); apply to result windows created afterwards.
    void setSampleTable(ResultHandler::SampleTable table);
    void setSaveTarget(ResultHandler::FolderLookup desktop, ResultHandler::Clock clock = {});
    void setMeterCaptions(MeterCaptions captions) { captions_ = std::move(captions); }

    // Where the run in progress is kept on disk, tick by tick (by default the program's own
    // folder); a run that ends normally removes it once its results are shown.
    void setRecoveryPath(const QString& path) { keeper_.setPath(path); }
    const QString& recoveryPath() const { return keeper_.path(); }
    // At start-up: a run that never ended left its record behind; the user may save what it
    // holds onto the desktop, or let it go.
    void offerUnfinishedRun();
    // The axes, captions and start of the run, for the results picture.
    ResultPictureData pictureFrame() const;

    void start(); // click of cmdMeasure
    void tick();  // tick of Timer1

    const RunRecord& record() const { return record_; }
    // The measuring time as last typed, accepted or not: the default of the next prompt.
    const QString& lastEntry() const { return lastEntry_; }
    SecondaryWindow<ResultForm>& resultWindow() { return resultWindow_; }

private:
    void finish();

    Controls controls_;
    InputSource input_;
    Dialogs& dialogs_;
    QWidget* resultParent_;
    ResultHandler::SampleTable table_;
    ResultHandler::FolderLookup desktop_;
    ResultHandler::Clock clock_;
    QString lastEntry_;
    // Declared before the result window, whose save reads it.
    RunRecord record_;
    SecondaryWindow<ResultForm> resultWindow_;
    MeterCaptions captions_;
    RunKeeper keeper_;
    QDateTime startedAt_;
};

} // namespace pelmora
