/*
 * Tests the main window's controller: the order of start-up steps around the title splash hold,
 * the state start-up leaves, and the two ways to end the program. Each fixture test builds a
 * controller through make(). Its port factory yields RecordingCommControl objects that write into
 * the shared log, and its hold and end callbacks record into steps, ends and the two hold flags.
 * Exit tests run startUp() first, then set which ports are open and clear the log, so only the
 * end's writes are compared. TitleEvents watches the splash from outside, and the last test runs
 * the real hold with a posted event as a probe.
 */
#include "main_window/measure_controller.h"
#include "measure_window_access.h"
#include "recording_comm_control.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using pelmora::CommControl;
using pelmora::Graph;
using pelmora::GraphAxes;

constexpr pelmora::GraphId kGraphs[] = {
    pelmora::GraphId::Meter1OverTime, pelmora::GraphId::Meter2OverTime,
    pelmora::GraphId::PowerOverTime, pelmora::GraphId::Meter2OverMeter1};
using pelmora::MeasureController;
using pelmora::MessageButtons;
using pelmora::MessageIcon;
using pelmora::MessageResult;
using pelmora::test::RecordingCommControl;
using pelmora::test::ScriptedDialogs;
using pelmora::test::ShownBox;

// Searches the top-level widgets by object name on each call, so it finds the splash only while it
// still exists; start-up is expected to leave none behind.
QWidget* titleWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmTitle"))
            return top;
    return nullptr;
}

// Sees the title splash's paint, close and hide events as they reach the application.
class TitleEvents : public QObject
{
public:
    // Installs itself on the whole application, so it sees events for every object; the filter
    // stays until destruction, so each instance must be scoped to one test.
    explicit TitleEvents(std::function<void(QEvent::Type)> onEvent) : onEvent_(std::move(onEvent))
    {
        qApp->installEventFilter(this);
    }
    ~TitleEvents() override { qApp->removeEventFilter(this); }

protected:
    // Matches child widgets too: a paint of any widget inside the splash window counts, because
    // the check goes through window(). Returning false lets every event continue to its target, so
    // watching changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((type == QEvent::Paint || type == QEvent::Close || type == QEvent::Hide) &&
            widget != nullptr && widget->window()->objectName() == QLatin1String("frmTitle"))
            onEvent_(type);
        return false;
    }

private:
    std::function<void(QEvent::Type)> onEvent_;
};

class MeasureControllerTest : public ::testing::Test
{
protected:
    // A controller with fake ports, scripted boxes, a hold that only records, and an end
    // that only counts.
    void make()
    {
        MeasureController::Options options;
        // Runs inside startUp(); by then controller has been assigned, so window() can be asked
        // whether the main window is still hidden while the splash is up.
        options.holdTitle = [this] {
            steps.append(QStringLiteral("hold"));
            QWidget* title = titleWindow();
            splashUpDuringHold = title != nullptr && title->isVisible();
            mainHiddenDuringHold = !controller->window().isVisible();
        };
        // Writes into the same log as the port controls, so tests see whether the ports close
        // before the program ends.
        options.endProgram = [this] {
            log.append(QStringLiteral("end"));
            ++ends;
        };
        // The factory returns recording controls parented to the object the controller passes in;
        // fake1() and fake2() rely on this to cast the ports back.
        controller = std::make_unique<MeasureController>(
            [this](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); },
            dialogs, std::move(options));
    }

    // The open flags are set after startUp() and the log is cleared last, so the start-up's own
    // port writes never reach an exit test's expected log.
    void startOpen(bool open1, bool open2)
    {
        make();
        controller->startUp();
        fake1().open = open1;
        fake2().open = open2;
        log.clear();
    }

    RecordingCommControl& fake1()
    {
        // Valid only after make(); the static_cast holds because the factory in make() creates
        // every port.
        return static_cast<RecordingCommControl&>(internals(*controller).port(pelmora::Meter::One));
    }
    RecordingCommControl& fake2()
    {
        return static_cast<RecordingCommControl&>(internals(*controller).port(pelmora::Meter::Two));
    }

    QStringList log; // calls on the serial controls, and the end
    QStringList steps;
    int ends = 0;
    bool splashUpDuringHold = false;
    bool mainHiddenDuringHold = false;
    ScriptedDialogs dialogs;
    std::unique_ptr<MeasureController> controller;
};

TEST_F(MeasureControllerTest, StartUpRunsItsStepsInOrderThenShowsTheWindow)
{
    make();
    // Only the first paint is recorded, so repaints cannot add extra steps.
    bool painted = false;
    TitleEvents titleEvents([&](QEvent::Type type) {
        if (type == QEvent::Paint && !painted) {
            painted = true;
            steps.append(QStringLiteral("title painted"));
        }
    });
    // Replaces the port configuration step for this test; each call records the port's name and
    // checks that the port is still closed when it is configured.
    internals(*controller).setConfigurePort([&](CommControl& comm) {
        steps.append(comm.objectName() + QStringLiteral(" configured"));
        EXPECT_FALSE(comm.portOpen());
    });
    controller->startUp();

    // The splash is painted before the hold starts, and both ports are configured after it, the
    // first port first.
    EXPECT_EQ(steps, QStringList({"title painted", "hold", "MSComm1 configured",
                                  "MSComm2 configured"}));
    EXPECT_TRUE(splashUpDuringHold);
    EXPECT_TRUE(mainHiddenDuringHold);
    EXPECT_EQ(titleWindow(), nullptr) << "no reference to the splash is kept";

    // The run timer waits stopped with a one-second interval; the energy timer is enabled with
    // interval 0 yet does not tick.
    EXPECT_FALSE(internals(*controller).runTimer().isEnabled());
    EXPECT_EQ(internals(*controller).runTimer().interval(), 1000);
    EXPECT_TRUE(internals(*controller).energyTimer().isEnabled());
    EXPECT_EQ(internals(*controller).energyTimer().interval(), 0);
    EXPECT_FALSE(internals(*controller).energyTimer().isTicking());
    // The graphs show the record's default axes, drawn empty from (0, 0).
    const std::pair<double, double> defaults[] = {{30, 100}, {30, 100}, {30, 600}, {100, 10}};
    for (pelmora::GraphId id : kGraphs) {
        const GraphAxes& axes = internals(*controller).graph(id).axes();
        EXPECT_EQ(axes.xMaximum, defaults[indexOf(id)].first);
        EXPECT_EQ(axes.yMaximum, defaults[indexOf(id)].second);
        EXPECT_EQ(axes.pointX, 0);
        EXPECT_EQ(axes.pointY, 0);
    }
    EXPECT_EQ(internals(*controller).live().power().energyTotal(), 0);
    EXPECT_FALSE(internals(*controller).port(pelmora::Meter::One).portOpen());
    EXPECT_FALSE(internals(*controller).port(pelmora::Meter::Two).portOpen());

    QWidget& window = controller->window();
    EXPECT_TRUE(window.isVisible());
    // Start-up brings the third tab, index 2, to the front.
    EXPECT_EQ(pelmora::test::ui(*controller).SSTab1->currentIndex(), 2);
    const QPoint centre = window.screen()->availableGeometry().center();
    // The frame is only known once shown; it may shift the centre by its width.
    EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 8);
}

// Without setConfigurePort or TitleEvents only the hold leaves a step, and start-up still ends
// with the window shown.
TEST_F(MeasureControllerTest, StartUpWithoutTheOtherStepsInstalledStillShowsTheWindow)
{
    make();
    controller->startUp();
    EXPECT_EQ(steps, QStringList({"hold"}));
    EXPECT_TRUE(controller->window().isVisible());
}

// One exit scenario: the answer scripted for the box, which ports are open before the end, and the
// log the end must leave.
struct EndCase
{
    const char* name;
    MessageResult answer;
    bool open1, open2;
    // Expected writes in order: the port closings, then "end" from endProgram; empty when nothing
    // may happen.
    QStringList log;
};

class ConfirmedExit : public MeasureControllerTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(ConfirmedExit, AsksThenClosesTheOpenPortsInOrderAndEndsOnlyOnYes)
{
    const EndCase& c = GetParam();
    startOpen(c.open1, c.open2);
    internals(*controller).runTimer().setEnabled(true); // a run in progress
    // The scripted box returns this answer without showing anything.
    dialogs.answerMessages({c.answer});

    // The checks below run right after click(), so the whole end must finish within it.
    pelmora::test::ui(*controller).cmdEnd->click();

    // Exactly one box: a second question or any message would fail here.
    ASSERT_EQ(dialogs.shown().size(), 1U);
    const ShownBox& box = dialogs.shown().front();
    EXPECT_EQ(box.kind, ShownBox::Kind::Message);
    EXPECT_EQ(box.text, QStringLiteral("プログラムを終了しますか?"));
    EXPECT_EQ(box.title, QStringLiteral("終了確認"));
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.defaultButton, MessageResult::Yes);

    EXPECT_EQ(log, c.log);
    // On No everything stays as before: the ports keep their open state, the run timer stays
    // enabled and the window stays visible.
    if (c.answer == MessageResult::No) {
        EXPECT_EQ(fake1().portOpen(), c.open1);
        EXPECT_EQ(fake2().portOpen(), c.open2);
        EXPECT_TRUE(internals(*controller).runTimer().isEnabled());
        EXPECT_TRUE(controller->window().isVisible());
    }
}

// Each case's name becomes the test's name through the last argument. Closed ports are skipped, so
// a case with both closed logs only the end.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmedExit,
    ::testing::Values(
        EndCase{"YesBothOpen",
                MessageResult::Yes,
                true,
                true,
                {"MSComm1.PortOpen=0", "MSComm2.PortOpen=0", "end"}},
        EndCase{
            "YesOnlySecondOpen", MessageResult::Yes, false, true, {"MSComm2.PortOpen=0", "end"}},
        EndCase{"YesNoneOpen", MessageResult::Yes, false, false, {"end"}},
        EndCase{"NoBothOpen", MessageResult::No, true, true, {}},
        EndCase{"NoNoneOpen", MessageResult::No, false, false, {}}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// Takes the same cases as ConfirmedExit; the answer field is never read, since no box is expected.
class UnconfirmedExit : public MeasureControllerTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(UnconfirmedExit, ClosingTheWindowClosesTheOpenPortsAndEndsWithoutAsking)
{
    const EndCase& c = GetParam();
    startOpen(c.open1, c.open2);

    // close() returns true when the close was accepted; closing the window ends the program
    // without a question.
    EXPECT_TRUE(controller->window().close());

    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(log, c.log);
    // The end is called once per close.
    EXPECT_EQ(ends, 1);
}

// Every case has at least one port open, and the ports close in meter order before the end.
INSTANTIATE_TEST_SUITE_P(
    Ports, UnconfirmedExit,
    ::testing::Values(
        EndCase{"BothOpen",
                MessageResult::Ok,
                true,
                true,
                {"MSComm1.PortOpen=0", "MSComm2.PortOpen=0", "end"}},
        EndCase{"OnlyFirstOpen", MessageResult::Ok, true, false, {"MSComm1.PortOpen=0", "end"}},
        EndCase{"OnlySecondOpen", MessageResult::Ok, false, true, {"MSComm2.PortOpen=0", "end"}}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// A custom event posted to this object shows whether the event loop ran.
class Sentinel : public QObject
{
public:
    // Set when a posted event reaches the object, which happens only when the event loop or
    // sendPostedEvents delivers it.
    bool delivered = false;

protected:
    void customEvent(QEvent*) override { delivered = true; }
};

// The real hold, once: the splash, painted first, stays up for more than three seconds,
// and no event is handled meanwhile.
TEST(TitleHold, SplashStaysUpMoreThanThreeSecondsWithoutHandlingEvents)
{
    using Clock = std::chrono::steady_clock;
    QStringList log;
    ScriptedDialogs dialogs;
    MeasureController::Options options;
    // endProgram does nothing and holdTitle is left unset, so the hold is not replaced.
    options.endProgram = [] {};
    MeasureController controller(
        [&log](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); },
        dialogs, std::move(options));

    Sentinel sentinel;
    bool paintedBeforeClose = false;
    bool eventHandledDuringHold = true;
    // A zero time_point means not yet seen; closed is set at the splash's first close event,
    // hidden at the first hide after it.
    Clock::time_point closed{};
    Clock::time_point hidden{};
    TitleEvents titleEvents([&](QEvent::Type type) {
        // Only a paint before the first close counts, so the splash must have been drawn before it
        // goes.
        if (type == QEvent::Paint && closed == Clock::time_point{}) {
            paintedBeforeClose = true;
        } else if (type == QEvent::Close && closed == Clock::time_point{}) {
            closed = Clock::now();
            // A User event is queued at the close; if anything processed events before the hide,
            // Sentinel would receive it.
            QCoreApplication::postEvent(&sentinel, new QEvent(QEvent::User));
        } else if (type == QEvent::Hide && closed != Clock::time_point{} &&
                   hidden == Clock::time_point{}) {
            hidden = Clock::now();
            // Records whether the queued event was delivered between the close and the hide.
            eventHandledDuringHold = sentinel.delivered;
        }
    });

    controller.startUp();

    EXPECT_TRUE(paintedBeforeClose);
    ASSERT_NE(hidden, Clock::time_point{});
    // More than three seconds must pass between the close event and the hide.
    EXPECT_GT(hidden - closed, std::chrono::seconds(3));
    EXPECT_FALSE(eventHandledDuringHold);
    // Delivering the queued event now shows it was waiting, not lost.
    QCoreApplication::sendPostedEvents(&sentinel, QEvent::User);
    EXPECT_TRUE(sentinel.delivered);
}

} // namespace
