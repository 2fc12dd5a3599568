// The timed measurement run: the measure button asks for the time and starts Timer1; every tick
// samples both meters and the power into the per-second lists and the four graphs and counts
// down; the last tick fills and shows the result window.
#pragma once

#include "main_window/program_state.h"
#include "measurement/linked_per_second_lists.h"
#include "measurement/result_form.h"
#include "measurement/result_handler.h"
#include "platform/secondary_window.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <limits>

class QLabel;

namespace pelmora {

class Dialogs;
class Graph;
class IntervalTimer;

class TimedRun : public QObject
{
    Q_OBJECT
public:
    // The tick count is a 16-bit number: a run that reaches this many ticks ends there.
    static constexpr std::int16_t maxSamples = std::numeric_limits<std::int16_t>::max();

    // Controls of the main window that the run writes and reads.
    struct Controls
    {
        QLabel& lblRestMsg;
        QLabel& lblCount;
        QLabel& lblSecondMsg;
        QLabel& lblMsg;
        Graph& graph1;
        Graph& graph2;
        Graph& powerGraph; // its X-max box, txtXmax, holds the measuring time during a run
        Graph& graph3;
        IntervalTimer& timer1;
    };

    // Everything passed in must outlive the run. The result window is a window of its own,
    // owned by resultParent when one is given.
    TimedRun(ProgramState& state, const Controls& controls, Dialogs& dialogs,
             QWidget* resultParent = nullptr);
    ~TimedRun() override;

    // The live power in watts, sampled at every tick; 0 until one is given.
    void setPowerSource(std::function<float()> power) { power_ = std::move(power); }
    // The per-second window's lists, reached at every use (the first use creates the window).
    void setPerSecondLists(LinkedPerSecondLists::Provider provider);
    // Where and when the result window saves (by default the desktop, now); applies to result
    // windows created afterwards.
    void setSaveTarget(ResultHandler::FolderLookup desktop, ResultHandler::Clock clock = {});

    void start(); // click of cmdMeasure
    void tick();  // tick of Timer1

    PerSecondLists& lists() { return lists_; }
    SecondaryWindow<ResultForm>& resultWindow() { return resultWindow_; }

private:
    void finish(bool timeRanOut);

    ProgramState& state_;
    std::function<float()> power_;
    Controls controls_;
    Dialogs& dialogs_;
    QWidget* resultParent_;
    ResultHandler::FolderLookup desktop_;
    ResultHandler::Clock clock_;
    // Declared before the result window, whose save reads it.
    LinkedPerSecondLists lists_;
    SecondaryWindow<ResultForm> resultWindow_;
};

} // namespace pelmora
