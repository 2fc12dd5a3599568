#include "main_window/measure_controller.h"

#include "acquisition/function_captions.h"
#include "acquisition/line_settings.h"
#include "main_window/title_window.h"
#include "measurement/picture_box.h"
#include "platform/enter_presses_button.h"
#include "platform/hold.h"
#include "platform/window_placement.h"
#include "ui_measure_window.h"

#include <QCoreApplication>
#include <QPushButton>

namespace pelmora {

MeasureController::MeasureController(const CommFactory& makeComm, Dialogs& dialogs, Options options)
    : dialogs_(dialogs), options_(std::move(options)), comm1_(makeComm(this)),
      comm2_(makeComm(this)), portSetup_(*comm1_, *comm2_, dialogs, options_.meterFinder.get())
{
    if (!options_.holdTitle)
        options_.holdTitle = [] { holdWithoutEvents(titleHold); };
    // exit() rather than quit(): quit() would first ask every other window to close.
    if (!options_.endProgram)
        options_.endProgram = [] { QCoreApplication::exit(0); };

    // In every window of the program, Enter presses the focused button, as on Windows.
    pressFocusedButtonsWithEnter();

    comm1_->setObjectName(QStringLiteral("MSComm1"));
    comm2_->setObjectName(QStringLiteral("MSComm2"));

    // Timer1 is the run's one-second timer; it stays off until a run starts. Timer2 is
    // enabled from the start but, with period 0, does not tick until the power sets one.
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setEnabled(false);
    timer1_.setInterval(1000);
    timer2_.setObjectName(QStringLiteral("Timer2"));
    timer2_.setInterval(0);
    timer2_.setEnabled(true);

    Ui::frmMeasure& ui = window_.ui();
    auto makeGraph = [](Graph::Kind kind, PictureBox* picture, QLineEdit* zero, QLineEdit* xMax,
                        QLineEdit* yMax) {
        return std::make_unique<Graph>(kind, *picture, *zero, *xMax, *yMax);
    };
    graphs_[static_cast<std::size_t>(GraphId::Meter1OverTime)] =
        makeGraph(Graph::Kind::Time, ui.picGraph1, ui.txtZero1, ui.txtXmax1, ui.txtYmax1);
    graphs_[static_cast<std::size_t>(GraphId::Meter2OverTime)] =
        makeGraph(Graph::Kind::Time, ui.picGraph2, ui.txtZero2, ui.txtXmax2, ui.txtYmax2);
    graphs_[static_cast<std::size_t>(GraphId::PowerOverTime)] =
        makeGraph(Graph::Kind::Time, ui.picGraph, ui.txtZero, ui.txtXmax, ui.txtYmax);
    graphs_[static_cast<std::size_t>(GraphId::Meter2OverMeter1)] =
        makeGraph(Graph::Kind::Characteristic, ui.picGraph3, ui.txtZero3, ui.txtXmax3, ui.txtYmax3);
    Graph& meter1OverTime = graph(GraphId::Meter1OverTime);
    Graph& meter2OverTime = graph(GraphId::Meter2OverTime);
    Graph& powerOverTime = graph(GraphId::PowerOverTime);
    Graph& meter2OverMeter1 = graph(GraphId::Meter2OverMeter1);

    configureCommControl_ = [](CommControl& comm) { configureLineSettings(comm); };
    setGraphDefaults_ = [this] {
        Graph::setDefaults(graph(GraphId::Meter1OverTime), graph(GraphId::Meter2OverTime),
                           graph(GraphId::PowerOverTime), graph(GraphId::Meter2OverMeter1));
    };

    // The timed run, sampling what the reception and the power left last.
    timedRun_ = std::make_unique<TimedRun>(
        TimedRun::Controls{*ui.lblRestMsg, *ui.lblCount, *ui.lblSecondMsg, *ui.lblMsg,
                           meter1OverTime, meter2OverTime, powerOverTime, meter2OverMeter1,
                           timer1_},
        [this] {
            return RunInput{state_.slot(Meter::One).value, state_.slot(Meter::Two).value,
                            state_.power};
        },
        dialogs_, &window_);
    connect(ui.cmdMeasure, &QPushButton::clicked, timedRun_.get(), &TimedRun::start);
    connect(&timer1_, &IntervalTimer::tick, timedRun_.get(), &TimedRun::tick);

    connect(ui.cmdPortSet, &QPushButton::clicked, this, [this] { portSetup_.run(); });
    portSetup_.watchConnections(this);
    connect(ui.cmdEnd, &QPushButton::clicked, this, &MeasureController::cmdEndClick);
    connect(&window_, &MeasureWindow::closing, this, &MeasureController::windowClosing);

    auxiliary_ = std::make_unique<AuxiliaryWindows>(
        window_, timedRun_->record(),
        YmaxHandler::Graphs{&meter1OverTime, &meter2OverTime, &powerOverTime, &meter2OverMeter1});
    live_ = std::make_unique<LiveReception>(*comm1_, *comm2_, state_, timer2_, ui, *auxiliary_);

    // The save names the columns as the per-second window shows them.
    timedRun_->setSampleTable(auxiliary_->sampleTable());
    timedRun_->setMeterCaptions([this] {
        std::array<FunctionCaptions, 2> captions;
        for (const Meter meter : bothMeters)
            captions[indexOf(meter)] =
                captionsFor(state_.slot(meter).functionCode)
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

void MeasureController::pressPortSet()
{
    window_.ui().cmdPortSet->click();
}

void MeasureController::pressMeasure()
{
    window_.ui().cmdMeasure->click();
}

const QLineEdit& MeasureController::valueBox(Meter meter) const
{
    const Ui::frmMeasure& ui = window_.ui();
    return *(meter == Meter::One ? ui.txtValue1 : ui.txtValue2);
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

    if (configureCommControl_) {
        configureCommControl_(*comm1_);
        configureCommControl_(*comm2_);
    }

    if (setGraphDefaults_)
        setGraphDefaults_();

    timer1_.setEnabled(false);

    const MeterSlot& meter1 = state_.slot(Meter::One);
    const MeterSlot& meter2 = state_.slot(Meter::Two);
    const int ticks = timedRun_->record().tickCount();
    GraphAxes& power = graph(GraphId::PowerOverTime).axes();
    power.pointX = ticks;
    power.pointY = state_.power;
    GraphAxes& graph1 = graph(GraphId::Meter1OverTime).axes();
    graph1.pointX = ticks;
    graph1.pointY = static_cast<float>(meter1.value);
    GraphAxes& graph2 = graph(GraphId::Meter2OverTime).axes();
    graph2.pointX = ticks;
    graph2.pointY = static_cast<float>(meter2.value);
    GraphAxes& graph3 = graph(GraphId::Meter2OverMeter1).axes();
    graph3.pointX = meter1.value;
    graph3.pointY = static_cast<float>(meter2.value);

    state_.energyTotal = 0;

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
    if (comm1_->portOpen())
        comm1_->setPortOpen(false);
    if (comm2_->portOpen())
        comm2_->setPortOpen(false);
    options_.endProgram();
}

} // namespace pelmora
