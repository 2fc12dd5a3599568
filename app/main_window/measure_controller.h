// The handlers of the main window frmMeasure: start-up, the two exits, and the program's state
// and parts that the other handlers (serial, graphs, runs) work on. The program only starts it;
// tests and drivers reach its parts through MeasureControllerInternals.
#pragma once

#include "acquisition/port_setup_flow.h"
#include "big_view/big_view_window.h"
#include "class_page/class_sharing.h"
#include "compare/compare_window.h"
#include "main_window/auxiliary_windows.h"
#include "main_window/live_reception.h"
#include "main_window/measure_window.h"
#include "main_window/program_state.h"
#include "main_window/timed_run.h"
#include "measurement/graph.h"
#include "measurement/run_graphs.h"
#include "measurement/run_library.h"
#include "measurement/run_record.h"
#include "platform/dialogs.h"
#include "platform/interval_timer.h"
#include "platform/keep_awake.h"
#include "platform/secondary_window.h"
#include "serial/comm_control.h"

#include <QObject>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace pelmora {

class MeasureControllerInternals;

class MeasureController : public QObject
{
    Q_OBJECT
public:
    using CommFactory = std::function<std::unique_ptr<CommControl>(QObject* parent)>;

    // How long the title splash holds the thread; it disappears only after strictly more.
    static constexpr std::chrono::seconds kTitleHold{3};

    struct Options
    {
        // Closing handling of the title splash; by default waits, without handling events,
        // until more than kTitleHold has passed.
        std::function<void()> holdTitle;
        // Ends the program at once, without the closing handling of other windows; by
        // default leaves the event loop (QCoreApplication::exit).
        std::function<void()> endProgram;
        // Looks for the meters when the port button is pressed (none: the prompts start
        // empty and take 1 to 15 only).
        std::shared_ptr<MeterFinder> meterFinder;
        // Keeps the machine awake while a run goes (none: the machine sleeps as the user set
        // it).
        std::shared_ptr<KeepAwake> keepAwake;
    };

    // makeComm is called twice, for meter 1's port and then meter 2's; the dialogs must
    // outlive this.
    MeasureController(const CommFactory& makeComm, Dialogs& dialogs, Options options = {});
    ~MeasureController() override;

    // The main window's load handling, then the window is shown.
    void startUp();

    // The main window, the parent of the program's boxes.
    MeasureWindow& window() { return window_; }

    // 「クラスに表示」 as its button does it, once started up; nothing in a build without the
    // class page (--class-page).
    void openClassPage();

private:
    friend class MeasureControllerInternals;

    void endClicked();
    // 「くらべる」, on the main window or the result window.
    void openComparison();
    // 「大きく表示」 opens the big view or brings it forward; F11 opens it or closes it.
    void openBigView();
    void toggleBigView();
    void windowClosing();
    void endAtOnce();
    CommControl& port(Meter meter) { return *ports_[indexOf(meter)]; }

    Dialogs& dialogs_;
    Options options_;
    MeasureWindow window_;
    ProgramState state_;
    std::array<std::unique_ptr<CommControl>, 2> ports_; // by indexOf(Meter)
    IntervalTimer runTimer_;
    IntervalTimer energyTimer_;
    std::array<std::unique_ptr<Graph>, 4> graphs_; // by GraphId
    RunRecord record_;
    PortSetupFlow portSetup_;
    std::unique_ptr<RunGraphs> runGraphs_;
    // Opened at start-up; it outlives the run, which keeps what ends in it.
    std::unique_ptr<RunLibrary> runs_;
    std::unique_ptr<TimedRun> timedRun_;
    std::function<void(CommControl&)> configurePort_;
    bool ended_ = false;

    // After the controls they use.
    std::unique_ptr<AuxiliaryWindows> auxiliary_;
    std::unique_ptr<LiveReception> live_;
    SecondaryWindow<CompareWindow> compare_;
    // Before the live readings and the record it follows are gone.
    SecondaryWindow<BigViewWindow> bigView_;
    // After what it follows: the live readings, the record and the library of runs.
    std::unique_ptr<ClassSharing> classSharing_;
};

// The controller's parts, for tests and drivers that press, drive and watch them as the
// operator and the system would. The program itself does not use it.
class MeasureControllerInternals
{
public:
    explicit MeasureControllerInternals(MeasureController& controller) : c_(controller) {}

    MeasureWindow& window() { return c_.window_; }
    ProgramState& state() { return c_.state_; }
    // The meter's serial port control.
    CommControl& port(Meter meter) { return c_.port(meter); }
    // The run's one-second timer, and the energy's.
    IntervalTimer& runTimer() { return c_.runTimer_; }
    IntervalTimer& energyTimer() { return c_.energyTimer_; }
    Graph& graph(GraphId id) { return *c_.graphs_[indexOf(id)]; }
    const RunRecord& record() { return c_.record_; }
    TimedRun& timedRun() { return *c_.timedRun_; }
    // The library of runs, once started up.
    RunLibrary* runLibrary() { return c_.runs_.get(); }
    SecondaryWindow<PerSecondWindow>& perSecondWindow() { return c_.auxiliary_->perSecondWindow(); }
    SecondaryWindow<AxisDialog>& axisDialog() { return c_.auxiliary_->axisDialog(); }
    LiveReception& live() { return *c_.live_; }
    SecondaryWindow<CompareWindow>& compareWindow() { return c_.compare_; }
    void openComparison() { c_.openComparison(); }
    SecondaryWindow<BigViewWindow>& bigView() { return c_.bigView_; }
    // 「クラスに表示」, once started up; none in a build without the class page.
    ClassSharing* classSharing() { return c_.classSharing_.get(); }

    // The buttons that start the program's work, as the operator presses them.
    void pressPortSet() { c_.window_.pressPortSet(); }
    void pressMeasure() { c_.window_.pressMeasure(); }
    // The box showing a meter's value, to watch.
    const QLineEdit& valueBox(Meter meter) { return c_.window_.readout(meter).value; }

    // Start-up step: the line settings of one port, run for meter 1's, then meter 2's (by
    // default the meters' line settings).
    void setConfigurePort(std::function<void(CommControl&)> configure)
    {
        c_.configurePort_ = std::move(configure);
    }

private:
    MeasureController& c_;
};

inline MeasureControllerInternals internals(MeasureController& controller)
{
    return MeasureControllerInternals(controller);
}

} // namespace pelmora
