#include "main_window/measure_controller.h"

#include "acquisition/line_settings.h"
#include "big_view/big_view_handler.h"
#include "compare/compare_handler.h"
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
      options_(underWaitCursor(std::move(options))), ports_{makeComm(this), makeComm(this)},
      portSetup_(port(Meter::One), port(Meter::Two), dialogs, options_.meterFinder.get()),
      compare_([this] {
          return std::unique_ptr<CompareWindow>(
              CompareHandler::createWindow(*runs_, dialogs_, &window_));
      }),
      // A window of its own rather than the main window's: on a single screen the main window
      // can be brought in front of it.
      bigView_([this] {
          return std::unique_ptr<BigViewWindow>(
              BigViewHandler::createWindow(live_->displays(), record_));
      })
{
    if (!options_.holdTitle)
        options_.holdTitle = [] { holdWithoutEvents(kTitleHold); };
    // exit() rather than quit(): quit() would first ask every other window to close.
    if (!options_.endProgram)
        options_.endProgram = [] { QCoreApplication::exit(0); };

    // In every window of the program, Enter presses the focused button, as on Windows.
    pressFocusedButtonsWithEnter();

    for (const Meter meter : kBothMeters)
        port(meter).setObjectName(QStringLiteral("MSComm%1").arg(numberOf(meter)));

    // Timer1 is the run's one-second timer; it stays off until a run starts. Timer2 is
    // enabled from the start but, with period 0, does not tick until the power sets one.
    runTimer_.setObjectName(QStringLiteral("Timer1"));
    runTimer_.setEnabled(false);
    runTimer_.setInterval(1000);
    energyTimer_.setObjectName(QStringLiteral("Timer2"));
    energyTimer_.setInterval(0);
    energyTimer_.setEnabled(true);

    const GraphPanel panel = window_.graphPanel();
    auto makeGraph = [](Graph::Kind kind, const GraphParts& parts) {
        return std::make_unique<Graph>(kind, parts.picture, parts.zero, parts.xMaximum,
                                       parts.yMaximum);
    };
    graphs_[indexOf(GraphId::Meter1OverTime)] = makeGraph(Graph::Kind::Time, panel.meter1OverTime);
    graphs_[indexOf(GraphId::Meter2OverTime)] = makeGraph(Graph::Kind::Time, panel.meter2OverTime);
    graphs_[indexOf(GraphId::PowerOverTime)] = makeGraph(Graph::Kind::Time, panel.powerOverTime);
    graphs_[indexOf(GraphId::Meter2OverMeter1)] =
        makeGraph(Graph::Kind::Characteristic, panel.meter2OverMeter1);
    // The graphs draw what the run's record holds.
    runGraphs_ = std::make_unique<RunGraphs>(
        record_, std::array<Graph*, 4>{graphs_[0].get(), graphs_[1].get(), graphs_[2].get(),
                                       graphs_[3].get()});

    configurePort_ = [](CommControl& comm) { configureLineSettings(comm); };

    // The timed run, sampling the meters' last readings and the live power. A meter that has
    // fallen silent has no reading to give: its last one is not what it measures now.
    const RunLabels labels = window_.runLabels();
    timedRun_ = std::make_unique<TimedRun>(
        record_,
        TimedRun::Controls{labels.lblRestMsg, labels.lblCount, labels.lblSecondMsg, labels.lblMsg,
                           runTimer_},
        [this] {
            auto value = [this](Meter meter) -> std::optional<double> {
                if (live_->silence().isSilent(meter))
                    return std::nullopt;
                return state_.reading(meter).value;
            };
            return RunInput{value(Meter::One), value(Meter::Two), live_->power().power()};
        },
        dialogs_, &window_);
    // The run calls the meters what the main window last showed for them.
    auto shownCaptions = [this] {
        RunCaptions captions;
        for (const Meter meter : kBothMeters) {
            const MeterReading& reading = state_.reading(meter);
            if (!reading.name.isEmpty())
                captions[indexOf(meter)] = {reading.name, reading.axisLabel};
        }
        return captions;
    };
    timedRun_->setCaptionSource(shownCaptions);
    timedRun_->setKeepAwake(options_.keepAwake.get());
    connect(&window_, &MeasureWindow::measureClicked, timedRun_.get(), &TimedRun::start);
    connect(&runTimer_, &IntervalTimer::tick, timedRun_.get(), &TimedRun::tick);

    connect(&window_, &MeasureWindow::portSetClicked, this, [this] { portSetup_.run(); });
    portSetup_.watchConnections(this);
    connect(&window_, &MeasureWindow::endClicked, this, &MeasureController::endClicked);
    connect(&window_, &MeasureWindow::compareClicked, this, &MeasureController::openComparison);
    connect(&window_, &MeasureWindow::bigViewClicked, this, &MeasureController::openBigView);
    connect(&window_, &MeasureWindow::bigViewKey, this, &MeasureController::toggleBigView);
    timedRun_->setOpenComparison([this] { openComparison(); });
    connect(&window_, &MeasureWindow::closing, this, &MeasureController::windowClosing);

    auxiliary_ = std::make_unique<AuxiliaryWindows>(window_, record_);
    // Until a run is over, its record names the meters as they are shown; a finished run keeps
    // the names it was measured under.
    live_ = std::make_unique<LiveReception>(
        std::array<CommControl*, 2>{ports_[0].get(), ports_[1].get()}, state_.meters,
        energyTimer_, window_, *auxiliary_, [this, shownCaptions] { record_.setCaptions(shownCaptions()); });

    // The save leaves the last row written selected in the per-second window.
    timedRun_->setRowSelection(auxiliary_->rowSelection());
}

MeasureController::~MeasureController() = default;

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

    if (configurePort_)
        for (const Meter meter : kBothMeters)
            configurePort_(port(meter));

    // The graphs get their size for the screen before anything is drawn into them.
    centreOnScreen(window_);
    runGraphs_->showAll();

    runTimer_.setEnabled(false);
    live_->power().startDay();

    // 「クラスに表示」, where the build has the class page: it follows the same readings and
    // record as this window, and the library of runs opened below.
    classSharing_ = makeClassSharing({record_, [this] { return runs_.get(); },
                                      MeasureLiveDisplay::silentValueText(), dialogs_, &window_});
    window_.setClassPageAvailable(classSharing_ != nullptr);
    if (classSharing_) {
        live_->displays().attach(classSharing_->liveDisplay());
        connect(&window_, &MeasureWindow::classPageClicked, this, &MeasureController::openClassPage);
    }

    centreOnScreen(window_);
    window_.show();

    // Over the main window, so that a message about the library or the question about a run
    // left behind has a place on the screen. A recovered run that is saved goes into the
    // library too.
    runs_ = std::make_unique<RunLibrary>(RunLibrary::defaultPath(), &dialogs_);
    timedRun_->setRunLibrary(runs_.get());
    timedRun_->offerUnfinishedRun();
}

void MeasureController::endClicked()
{
    const MessageResult answer =
        dialogs_.messageBox(tr("プログラムを終了しますか?"), tr("終了確認"), MessageIcon::Question,
                            MessageButtons::YesNo, MessageResult::Yes);
    if (answer == MessageResult::Yes)
        endAtOnce();
}

void MeasureController::openComparison()
{
    // The library opens with the main window; nothing is kept before.
    if (!runs_)
        return;
    const bool existed = compare_.exists();
    CompareWindow& window = compare_.use();
    if (existed) {
        window.show();
        window.raise();
        window.activateWindow();
    } else {
        window.present();
    }
}

void MeasureController::openBigView()
{
    BigViewWindow* open = bigView_.existing();
    if (open != nullptr && open->isVisible()) {
        bringToFront(*open);
        return;
    }
    // Closed, and on its way out.
    if (open != nullptr)
        bigView_.destroy();
    BigViewHandler::present(bigView_.use(), &window_);
}

void MeasureController::toggleBigView()
{
    const BigViewWindow* open = bigView_.existing();
    if (open != nullptr && open->isVisible())
        bigView_.destroy();
    else
        openBigView();
}

void MeasureController::openClassPage()
{
    if (classSharing_)
        classSharing_->open();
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
    timedRun_->programEnding();
    // The end cannot be refused: a port that fails to close is left to the system.
    for (const Meter meter : kBothMeters)
        if (port(meter).portOpen())
            port(meter).setPortOpen(false);
    options_.endProgram();
}

} // namespace pelmora
