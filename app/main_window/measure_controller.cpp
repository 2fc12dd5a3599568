#include "main_window/measure_controller.h"

#include "acquisition/function_codes.h"
#include "acquisition/line_settings.h"
#include "main_window/title_window.h"
#include "measurement/picture_box.h"
#include "platform/enter_presses_button.h"
#include "platform/hold.h"
#include "platform/window_placement.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

namespace pelmora {
namespace {

// The search for meters holds the thread's input while it listens; the window layer shows it
// is busy meanwhile.
class UnderWaitCursor : public MeterFinder
{
public:
    explicit UnderWaitCursor(std::shared_ptr<MeterFinder> finder) : finder_(std::move(finder)) {}

    std::vector<PortFinding> find(const std::vector<int>& held) override
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        return finder_->find(held);
    }
    bool portExists(int number) override { return finder_->portExists(number); }

private:
    std::shared_ptr<MeterFinder> finder_;
};

MeasureController::Options underWaitCursor(MeasureController::Options options)
{
    if (options.meterFinder)
        options.meterFinder = std::make_shared<UnderWaitCursor>(std::move(options.meterFinder));
    return options;
}

} // namespace

MeasureController::MeasureController(const CommFactory& makeComm, Dialogs& dialogs, Options options)
    : dialogs_(dialogs),
      options_(underWaitCursor(std::move(options))), comms_{makeComm(this), makeComm(this)},
      portSetup_(comm(Meter::One), comm(Meter::Two), dialogs, options_.meterFinder.get())
{
    if (!options_.holdTitle)
        options_.holdTitle = [] { holdWithoutEvents(kTitleHold); };
    // exit() rather than quit(): quit() would first ask every other window to close.
    if (!options_.endProgram)
        options_.endProgram = [] { QCoreApplication::exit(0); };

    // In every window of the program, Enter presses the focused button, as on Windows.
    pressFocusedButtonsWithEnter();

    for (const Meter meter : kBothMeters)
        comm(meter).setObjectName(QStringLiteral("MSComm%1").arg(numberOf(meter)));

    // Timer1 is the run's one-second timer; it stays off until a run starts. Timer2 is
    // enabled from the start but, with period 0, does not tick until the power sets one.
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setEnabled(false);
    timer1_.setInterval(1000);
    timer2_.setObjectName(QStringLiteral("Timer2"));
    timer2_.setInterval(0);
    timer2_.setEnabled(true);

    const GraphPanel panel = window_.graphPanel();
    auto makeGraph = [](Graph::Kind kind, const GraphParts& parts) {
        return std::make_unique<Graph>(kind, parts.picture, parts.zero, parts.xMaximum,
                                       parts.yMaximum);
    };
    graphs_[static_cast<std::size_t>(GraphId::Meter1OverTime)] =
        makeGraph(Graph::Kind::Time, panel.meter1OverTime);
    graphs_[static_cast<std::size_t>(GraphId::Meter2OverTime)] =
        makeGraph(Graph::Kind::Time, panel.meter2OverTime);
    graphs_[static_cast<std::size_t>(GraphId::PowerOverTime)] =
        makeGraph(Graph::Kind::Time, panel.powerOverTime);
    graphs_[static_cast<std::size_t>(GraphId::Meter2OverMeter1)] =
        makeGraph(Graph::Kind::Characteristic, panel.meter2OverMeter1);
    Graph& meter1OverTime = graph(GraphId::Meter1OverTime);
    Graph& meter2OverTime = graph(GraphId::Meter2OverTime);
    Graph& powerOverTime = graph(GraphId::PowerOverTime);
    Graph& meter2OverMeter1 = graph(GraphId::Meter2OverMeter1);

    configureCommControl_ = [](CommControl& comm) { configureLineSettings(comm); };
    setGraphDefaults_ = [this] {
        Graph::setDefaults(graph(GraphId::Meter1OverTime), graph(GraphId::Meter2OverTime),
                           graph(GraphId::PowerOverTime), graph(GraphId::Meter2OverMeter1));
    };

    // The timed run, sampling the meters' last readings and the live power.
    const RunLabels labels = window_.runLabels();
    timedRun_ = std::make_unique<TimedRun>(
        TimedRun::Controls{labels.lblRestMsg, labels.lblCount, labels.lblSecondMsg, labels.lblMsg,
                           meter1OverTime, meter2OverTime, powerOverTime, meter2OverMeter1,
                           timer1_},
        [this] {
            return RunInput{state_.reading(Meter::One).value, state_.reading(Meter::Two).value,
                            live_->power().power()};
        },
        dialogs_, &window_);
    connect(&window_, &MeasureWindow::measureClicked, timedRun_.get(), &TimedRun::start);
    connect(&timer1_, &IntervalTimer::tick, timedRun_.get(), &TimedRun::tick);

    connect(&window_, &MeasureWindow::portSetClicked, this, [this] { portSetup_.run(); });
    portSetup_.watchConnections(this);
    connect(&window_, &MeasureWindow::endClicked, this, &MeasureController::cmdEndClick);
    connect(&window_, &MeasureWindow::closing, this, &MeasureController::windowClosing);

    auxiliary_ = std::make_unique<AuxiliaryWindows>(
        window_, timedRun_->record(),
        YmaxHandler::Graphs{&meter1OverTime, &meter2OverTime, &powerOverTime, &meter2OverMeter1});
    live_ = std::make_unique<LiveReception>(
        std::array<CommControl*, 2>{comms_[0].get(), comms_[1].get()}, state_.meters, timer2_,
        window_, *auxiliary_);

    // The save names the columns as the per-second window shows them.
    timedRun_->setSampleTable(auxiliary_->sampleTable());
    timedRun_->setMeterCaptions([this] {
        std::array<FunctionCaptions, 2> captions;
        for (const Meter meter : kBothMeters)
            captions[indexOf(meter)] =
                captionsFor(state_.reading(meter).functionCode)
                    .value_or(FunctionCaptions{tr("No Data"), {}, tr("No Data")});
        return captions;
    });
}

MeasureController::~MeasureController() = default;

void MeasureController::setConfigureCommControl(std::function<void(CommControl&)> configure)
{
    configureCommControl_ = std::move(configure);
}

void MeasureController::setGraphDefaults(std::function<void()> setDefaults)
{
    setGraphDefaults_ = std::move(setDefaults);
}

void MeasureController::startUp()
{
    {
        TitleWindow title;
        connect(&title, &TitleWindow::closing, this, [this] { options_.holdTitle(); });
        centreOnScreen(title);
        title.show();
        paintNow(title);
        // Closing runs the hold; the splash disappears when it is over.
        title.close();
    }

    if (configureCommControl_)
        for (const Meter meter : kBothMeters)
            configureCommControl_(comm(meter));

    // The graphs get their size for the screen before anything is drawn into them.
    centreOnScreen(window_);
    if (setGraphDefaults_)
        setGraphDefaults_();

    timer1_.setEnabled(false);

    const MeterReading& meter1 = state_.reading(Meter::One);
    const MeterReading& meter2 = state_.reading(Meter::Two);
    const int ticks = timedRun_->record().tickCount();
    GraphAxes& power = graph(GraphId::PowerOverTime).axes();
    power.pointX = ticks;
    power.pointY = live_->power().power();
    GraphAxes& graph1 = graph(GraphId::Meter1OverTime).axes();
    graph1.pointX = ticks;
    graph1.pointY = static_cast<float>(meter1.value);
    GraphAxes& graph2 = graph(GraphId::Meter2OverTime).axes();
    graph2.pointX = ticks;
    graph2.pointY = static_cast<float>(meter2.value);
    GraphAxes& graph3 = graph(GraphId::Meter2OverMeter1).axes();
    graph3.pointX = meter1.value;
    graph3.pointY = static_cast<float>(meter2.value);

    live_->power().startDay();

    centreOnScreen(window_);
    window_.show();

    // Over the main window, so that the question has a place on the screen.
    timedRun_->offerUnfinishedRun();
}

void MeasureController::cmdEndClick()
{
    const MessageResult answer =
        dialogs_.messageBox(tr("プログラムを終了しますか?"), tr("終了確認"), MessageIcon::Question,
                            MessageButtons::YesNo, MessageResult::Yes);
    if (answer == MessageResult::Yes)
        endAtOnce();
}

void MeasureController::windowClosing()
{
    endAtOnce();
}

void MeasureController::endAtOnce()
{
    if (ended_)
        return;
    ended_ = true;
    // The end cannot be refused: a port that fails to close is left to the system.
    for (const Meter meter : kBothMeters)
        if (comm(meter).portOpen())
            comm(meter).setPortOpen(false);
    options_.endProgram();
}

} // namespace pelmora
