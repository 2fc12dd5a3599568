// The handlers of the main window frmMeasure: start-up, the two exits, and the program's
// state and controls that the other handlers (serial, graphs, runs) work on.
#pragma once

#include "acquisition/port_setup_flow.h"
#include "main_window/auxiliary_windows.h"
#include "main_window/live_reception.h"
#include "main_window/measure_window.h"
#include "main_window/program_state.h"
#include "main_window/timed_run.h"
#include "measurement/graph.h"
#include "platform/dialogs.h"
#include "platform/interval_timer.h"
#include "serial/comm_control.h"

#include <QObject>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace pelmora {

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
    };

    // makeComm is called twice, for MSComm1 and then MSComm2; the dialogs must outlive this.
    MeasureController(const CommFactory& makeComm, Dialogs& dialogs, Options options = {});
    ~MeasureController() override;

    // Start-up step: line settings of one serial control, run for MSComm1, then MSComm2
    // (by default the meters' line settings).
    void setConfigureCommControl(std::function<void(CommControl&)> configure);
    // Start-up step: the default axes of the four graphs (by default Graph::setDefaults).
    void setGraphDefaults(std::function<void()> setDefaults);

    // The main window's load handling, then the window is shown.
    void startUp();

    // The timed run, which owns the run's record.
    TimedRun& timedRun() { return *timedRun_; }

    // The buttons that start the program's work, as the operator presses them.
    void pressPortSet() { window_.pressPortSet(); }
    void pressMeasure() { window_.pressMeasure(); }
    // The box showing a meter's value, to watch.
    const QLineEdit& valueBox(Meter meter) const { return window_.readout(meter).value; }

    MeasureWindow& window() { return window_; }
    ProgramState& state() { return state_; }
    // The meter's serial control: MSComm1 for meter 1, MSComm2 for meter 2.
    CommControl& comm(Meter meter) { return *comms_[indexOf(meter)]; }
    CommControl& MSComm1() { return comm(Meter::One); }
    CommControl& MSComm2() { return comm(Meter::Two); }
    IntervalTimer& Timer1() { return timer1_; }
    IntervalTimer& Timer2() { return timer2_; }
    Graph& graph(GraphId id) { return *graphs_[static_cast<std::size_t>(id)]; }
    SecondaryWindow<SecondForm>& frmSecond() { return auxiliary_->frmSecond(); }
    SecondaryWindow<YmaxForm>& frmYmax() { return auxiliary_->frmYmax(); }
    LiveReception& live() { return *live_; }

private:
    void cmdEndClick();
    void windowClosing();
    void endAtOnce();

    Dialogs& dialogs_;
    Options options_;
    MeasureWindow window_;
    ProgramState state_;
    std::array<std::unique_ptr<CommControl>, 2> comms_; // by indexOf(Meter)
    IntervalTimer timer1_;
    IntervalTimer timer2_;
    std::array<std::unique_ptr<Graph>, 4> graphs_; // indexed by GraphId
    PortSetupFlow portSetup_;
    std::unique_ptr<TimedRun> timedRun_;
    std::function<void(CommControl&)> configureCommControl_;
    std::function<void()> setGraphDefaults_;
    bool ended_ = false;

    // After the controls they use.
    std::unique_ptr<AuxiliaryWindows> auxiliary_;
    std::unique_ptr<LiveReception> live_;
};

} // namespace pelmora
