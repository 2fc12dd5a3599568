/*
 * Tests the timed measurement run started from cmdMeasure: the prompt for a time, the countdown,
 * sampling on each tick, the four graphs, the lists, the result window, saving, the copy kept on
 * disk, the run library, the comparison window and keep-awake. The fixture starts a quiet
 * controller whose run samples the meter readings in its state and livePower, and tests emit
 * Timer1's tick() themselves, so a run of any length passes without waiting. Prompt answers are
 * scripted through clickMeasure(), with std::nullopt as Cancel. Closed windows are only deleted
 * once discardClosedWindows() delivers their deferred deletes.
 */
#include "main_window/measure_controller.h"
#include "compare/compare_handler.h"
#include "measure_window_access.h"
#include "measurement/graph.h"
#include "measurement/picture_box.h"
#include "measurement/recovery_file.h"
#include "measurement/result_picture.h"
#include "measurement/result_window.h"
#include "platform/keep_awake.h"
#include "quiet_controller.h"
#include "recording_comm_control.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace pelmora {
namespace {

using test::makeQuietController;
using test::ScriptedDialogs;
using test::ShownBox;

// Compared character for character with the prompt the run shows, including its CRLF line break.
const QString kPrompt = QStringLiteral(
    "測定時間を入力してください(秒単位)。\r\nOKをクリックすると測定が始まります。(半角入力)");
const QString kTitle = QStringLiteral("測定時間の入力");

// The colours the graph checks count: red marks the newest point, green the earlier points and
// lines.
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

constexpr GraphId kGraphs[] = {GraphId::Meter1OverTime, GraphId::Meter2OverTime,
                               GraphId::PowerOverTime, GraphId::Meter2OverMeter1};

// Counts exact matches of the given colour across the whole image, to prove a picture is cleared
// or drawn on.
int countPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Text as the input method hands it over once a conversion is chosen: how Japanese (and Ω)
// reach a text box.
void commitText(QWidget& box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers at once, so the box holds the text when this returns.
    QCoreApplication::sendEvent(&box, &event);
}

void discardClosedWindows()
{
    // Deletes the objects that called deleteLater(), so a closed result or comparison window is
    // gone and its handle reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A started main window with fake ports and scripted boxes. The tests fire Timer1's tick
// themselves, one at a time.
class TimedRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = makeQuietController(log, dialogs);
        // The run samples the meters' readings and the power the test sets.
        internals(*controller).timedRun().setInputSource([this] {
            return RunInput{internals(*controller).state().reading(Meter::One).value,
                            internals(*controller).state().reading(Meter::Two).value, livePower};
        });
        // Whole pixels per unit, as in the graph tests.
        for (GraphId id : kGraphs)
            internals(*controller).graph(id).picture().setFixedSize(601, 201);
        // Started after the picture sizes are fixed, so the graphs are drawn at that size.
        controller->startUp();
    }

    void TearDown() override
    {
        // The controller goes first, then its windows' deferred deletes, so nothing outlives the
        // test.
        controller.reset();
        discardClosedWindows();
    }

    Ui::frmMeasure& ui() { return test::ui(*controller); }
    const RunRecord& record() { return internals(*controller).timedRun().record(); }
    Graph& graph(GraphId id) { return internals(*controller).graph(id); }

    // What the reception and the power left last, for the next tick to sample.
    void setMeters(double meter1, double meter2)
    {
        internals(*controller).state().reading(Meter::One).value = meter1;
        internals(*controller).state().reading(Meter::Two).value = meter2;
    }
    void setPower(float watts) { livePower = watts; }
    // Read by the input source at each tick; set it before the tick that should sample it.
    float livePower = 0;

    // The samples' texts, as the lists show them and the file writes them.
    QStringList meter1List()
    {
        QStringList texts;
        for (const RunSample& sample : record().samples())
            texts << sample.meter1Text;
        return texts;
    }
    QStringList meter2List()
    {
        QStringList texts;
        for (const RunSample& sample : record().samples())
            texts << sample.meter2Text;
        return texts;
    }
    QStringList powerList()
    {
        QStringList texts;
        for (const RunSample& sample : record().samples())
            texts << sample.powerText;
        return texts;
    }
    // A finished run of the given ticks at constant values.
    void runOnce(const char* entry, int ticks)
    {
        // Scripts the answer and clicks, then fires the ticks; the run ends only if the ticks
        // reach the entered time.
        clickMeasure(entry);
        for (int i = 0; i < ticks; ++i)
            tick();
    }

    void clickMeasure(std::optional<QString> answer)
    {
        // Queues one answer for the next input box; std::nullopt answers as Cancel.
        dialogs.answerInputs({std::move(answer)});
        ui().cmdMeasure->click();
    }
    // Emits the timer's signal directly, so each call is one tick with no time passing.
    void tick() { emit internals(*controller).runTimer().tick(); }

    // Ticks until the run ends (at most limit ticks); the countdown shown after every tick
    // but the last, which clears it.
    QStringList tickToTheEnd(int limit = 100)
    {
        QStringList countdowns;
        // Stops as soon as the timer is disabled, so the limit only guards against a run that
        // never ends.
        for (int i = 0; i < limit && internals(*controller).runTimer().isEnabled(); ++i) {
            tick();
            if (internals(*controller).runTimer().isEnabled()) {
                EXPECT_EQ(ui().lblRestMsg->text(), "あと");
                EXPECT_EQ(ui().lblSecondMsg->text(), "秒");
                countdowns << ui().lblCount->text();
            }
        }
        return countdowns;
    }

    // Null when no result window exists, such as before the first start or after one was
    // discarded.
    ResultWindow* result() { return internals(*controller).timedRun().resultWindow().existing(); }
    ResultWindow& form()
    {
        ResultWindow* window = result();
        // Throws instead of dereferencing a missing window.
        if (window == nullptr)
            throw std::logic_error("no result window");
        return *window;
    }
    ResultTexts resultTexts() { return form().resultTexts(); }
    QStringList xMaximumTexts()
    {
        return {ui().txtXmax->text(), ui().txtXmax1->text(), ui().txtXmax2->text(),
                ui().txtXmax3->text()};
    }
    bool ended()
    {
        // A finished run has its timer stopped, the countdown labels cleared, and lblMsg shown
        // with the end text.
        return !internals(*controller).runTimer().isEnabled() && ui().lblCount->text().isEmpty() &&
               ui().lblRestMsg->text().isEmpty() && ui().lblSecondMsg->text().isEmpty() &&
               !ui().lblMsg->isHidden() && ui().lblMsg->text() == "終　了";
    }

    QStringList log;
    ScriptedDialogs dialogs;
    std::unique_ptr<MeasureController> controller;
};

TEST_F(TimedRunTest, StartClearsTheLastRunBeforeThePromptThenSetsTheAxesAndTheTimer)
{
    // What a finished run leaves behind.
    ui().cmdPower_Second->click();
    // Opened before the first run, so its power list fills tick by tick.
    QListWidget& shownPowers = internals(*controller).perSecondWindow().use().powerList();
    clickMeasure("2");
    setPower(5);
    tickToTheEnd();
    ASSERT_TRUE(ended());
    ASSERT_TRUE(form().isVisible());
    ASSERT_EQ(record().tickCount(), 2);
    ASSERT_EQ(shownPowers.count(), 2);

    // Connected only now, so only the second start's writes are recorded.
    QStringList boxWrites;
    for (QLineEdit* box : {ui().txtXmax, ui().txtXmax1, ui().txtXmax2, ui().txtXmax3})
        QObject::connect(box, &QLineEdit::textChanged, [&boxWrites, box](const QString& text) {
            boxWrites << box->objectName() + "=" + text;
        });
    bool checked = false;
    // Runs while the prompt is open: the last run must already be cleared and the axes reset to 1
    // before the answer arrives.
    dialogs.whileOpen([&](const ShownBox& box) {
        checked = true;
        EXPECT_EQ(box.kind, ShownBox::Kind::Input);
        EXPECT_EQ(box.text, kPrompt);
        EXPECT_EQ(box.title, kTitle);
        // The previous entry, "2", is offered as the default.
        EXPECT_EQ(box.defaultText, "2");
        ASSERT_NE(result(), nullptr);
        const ResultTexts texts = form().resultTexts();
        EXPECT_EQ(QStringList({texts.time, texts.average, texts.powerMax, texts.energy}),
                  QStringList({"", "", "", ""}));
        EXPECT_FALSE(form().isVisible());
        EXPECT_EQ(record().tickCount(), 0);
        EXPECT_EQ(shownPowers.count(), 0) << "the per-second window follows the record";
        EXPECT_TRUE(ui().lblMsg->isHidden());
        EXPECT_FALSE(internals(*controller).runTimer().isEnabled());
        EXPECT_EQ(xMaximumTexts(), QStringList({"1", "1", "1", "1"}));
        EXPECT_EQ(graph(GraphId::PowerOverTime).axes().xMaximum, 1);
        EXPECT_EQ(record().peakPower(), 0);
        EXPECT_EQ(record().energySum(), 0);
    });

    clickMeasure("30");

    EXPECT_TRUE(checked);
    EXPECT_EQ(internals(*controller).timedRun().lastEntry(), "30");
    // Graph 3's X maximum is graph 1's Y maximum.
    EXPECT_EQ(boxWrites, QStringList({"txtXmax=1", "txtXmax1=1", "txtXmax2=1", "txtXmax3=1",
                                      "txtXmax=30", "txtXmax1=30", "txtXmax2=30", "txtXmax3=100"}));
    // Only the time graphs take the entry as their X maximum; the cross graph keeps 100.
    EXPECT_EQ(graph(GraphId::Meter1OverTime).axes().xMaximum, 30);
    EXPECT_EQ(graph(GraphId::Meter2OverMeter1).axes().xMaximum, 100);
    EXPECT_TRUE(internals(*controller).runTimer().isEnabled());
    EXPECT_EQ(internals(*controller).runTimer().interval(), 1000);
    EXPECT_EQ(record().tickCount(), 0) << "the first tick comes one interval later";
    EXPECT_TRUE(ui().lblMsg->isHidden());
    for (const ShownBox& box : dialogs.shown())
        EXPECT_EQ(box.kind, ShownBox::Kind::Input) << "no message";
}

TEST_F(TimedRunTest, StartClearsEveryGraphEvenWhenItsMaximumStaysTheSame)
{
    // The X maxima end as they were: 30, 30, 30 and 100; then 1, 1, 1 and 100 twice.
    for (const char* entry : {"30", "1", "1"}) {
        setMeters(0.5, 0.5);
        // Draws a point on each graph, so the start has something to erase.
        for (GraphId id : kGraphs)
            graph(id).plot(0.5, 0.5);
        for (GraphId id : kGraphs)
            ASSERT_GT(countPixels(graph(id).picture().image(), kRed), 0) << entry;

        clickMeasure(entry);

        for (GraphId id : kGraphs) {
            const QImage& image = graph(id).picture().image();
            EXPECT_EQ(countPixels(image, kRed) + countPixels(image, kGreen), 0)
                << entry << " " << static_cast<int>(id);
            // Each graph's pen returns to the origin.
            EXPECT_EQ(graph(id).picture().currentPosition(), QPointF(0, 0));
        }
        // Ends the run before the next entry.
        tickToTheEnd();
    }
}

struct RunCase
{
    const char* name;
    const char* entry;
    const char* shown;      // in the X-max boxes and the result window
    QStringList countdowns; // shown after every tick but the last
    // Ticks taken until the run ends.
    int samples;
    const char* energy; // 15.625 W for every sample
};

class Runs : public TimedRunTest, public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(Runs, CountDownAndEndOnTheTickThatReachesZero)
{
    const RunCase& c = GetParam();
    // Constant readings, so every sample's text is known in advance.
    setMeters(12.5, 1.25);
    setPower(15.625f);

    clickMeasure(c.entry);
    // 2000 is above the longest case, the thousand-second run.
    const QStringList countdowns = tickToTheEnd(2000);

    EXPECT_EQ(countdowns, c.countdowns);
    EXPECT_EQ(record().tickCount(), c.samples);
    EXPECT_TRUE(ended());
    EXPECT_EQ(meter1List(), QStringList(c.samples, "12.5"));
    EXPECT_EQ(meter2List(), QStringList(c.samples, "1.25"));
    EXPECT_EQ(powerList(), QStringList(c.samples, "15.625"));

    ASSERT_NE(result(), nullptr);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().focusWidget(), &form().closeButton());
    const ResultTexts texts = resultTexts();
    EXPECT_EQ(texts.time, c.shown) << "the time as typed, without separators";
    EXPECT_EQ(texts.average, "15.625") << "the average over every sample";
    EXPECT_EQ(texts.powerMax, "15.625");
    EXPECT_EQ(texts.energy, c.energy);
    // The three time graphs show the time as shown in the result; the cross graph keeps 100.
    EXPECT_EQ(xMaximumTexts(), QStringList({c.shown, c.shown, c.shown, "100"}));
    EXPECT_EQ(internals(*controller).timedRun().lastEntry(), c.entry) << "the next prompt offers it as typed";
}

// Numbers from `from` down to 1: for an entry of 30, ticks 1 to 29 show 29 to 1, and tick 30
// reaches 0 and ends the run.
QStringList countingDown(int from)
{
    QStringList texts;
    for (int i = from; i >= 1; --i)
        texts << QString::number(i);
    return texts;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Runs,
    ::testing::Values(RunCase{"Thirty", "30", "30", countingDown(29), 30, "468.75"},
                      RunCase{"One", "1", "1", {}, 1, "15.625"},
                      // The third tick shows -0.5 and ends the run.
                      RunCase{"TwoAndAHalf", "2.5", "2.5", {"1.5", "0.5"}, 3, "46.875"},
                      // The first tick shows -6 and ends it.
                      RunCase{"Negative", "-5", "-5", {}, 1, "15.625"},
                      RunCase{"Blanks", " 2 ", " 2 ", {"1"}, 2, "31.25"},
                      RunCase{"Exponent", "2E0", "2E0", {"1"}, 2, "31.25"},
                      // A thousands separator: a run of a thousand seconds, shown without it.
                      RunCase{"Thousand", "1,000", "1000", countingDown(999), 1000, "15625"}),
    [](const ::testing::TestParamInfo<RunCase>& param) { return std::string(param.param.name); });

TEST_F(TimedRunTest, PeakEnergyAndMeanFromTheSampledPowers)
{
    struct Case
    {
        const char* what;
        std::vector<float> powers;
        ResultTexts expected;
    };
    // Worked: 15 and 16.12 sum to 31.12 and average 15.56; with only negative powers the peak
    // stays 0 while the mean, -2, and the sum, -4, go negative.
    const Case cases[] = {
        {"the two-second example", {15.0f, 16.12f}, {"2", "15.56", "16.12", "31.12"}},
        {"an equal later power", {3.0f, 7.5f, 7.5f, 2.0f}, {"4", "5", "7.5", "20"}},
        {"no power above 0", {-3.0f, -1.0f}, {"2", "-2", "0", "-4"}},
        {"no power computed", {0.0f, 0.0f, 0.0f}, {"3", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        // The entry equals the number of powers, so the run ends on the last one.
        clickMeasure(QString::number(c.powers.size()));
        for (float power : c.powers) {
            setPower(power);
            tick();
        }
        ASSERT_TRUE(ended()) << c.what;
        const ResultTexts texts = resultTexts();
        EXPECT_EQ(texts.time, c.expected.time) << c.what;
        EXPECT_EQ(texts.average, c.expected.average) << c.what;
        EXPECT_EQ(texts.powerMax, c.expected.powerMax) << c.what;
        EXPECT_EQ(texts.energy, c.expected.energy) << c.what;
    }
    // Only the last case's samples remain, so each start cleared the record.
    EXPECT_EQ(powerList(), QStringList({"0", "0", "0"}));
}

TEST_F(TimedRunTest, ListsHoldTheValuesOfEveryTickAsGeneralNumberText)
{
    ui().cmdPower_Second->click();
    const PerSecondWindow& shown = internals(*controller).perSecondWindow().use();
    clickMeasure("3");
    const struct
    {
        double meter1, meter2;
        float power;
    } samples[] = {{12.5, 1.2, 15.0f}, {1.0 / 3, -0.000012, 1.0f / 3}, {1e15, 0, 1e7f}};
    for (const auto& s : samples) {
        setMeters(s.meter1, s.meter2);
        setPower(s.power);
        tick();
    }
    // General format: doubles to 15 significant digits and floats to 7, with E notation and an
    // exponent of at least two digits for very large or small magnitudes.
    EXPECT_EQ(meter1List(), QStringList({"12.5", "0.333333333333333", "1E+15"}));
    EXPECT_EQ(meter2List(), QStringList({"1.2", "-1.2E-05", "0"}));
    EXPECT_EQ(powerList(), QStringList({"15", "0.3333333", "1E+07"}));
    // The per-second window shows the same texts as the record.
    EXPECT_EQ(shown.data1Entries(), meter1List());
    EXPECT_EQ(shown.data2Entries(), meter2List());
    EXPECT_EQ(shown.powerEntries(), powerList());
}

TEST_F(TimedRunTest, EveryTickPlotsOnTheFourGraphs)
{
    clickMeasure("10");
    setMeters(50, 150); // above graph 2's 100 and graph 3's 10
    setPower(450);
    tick();
    setMeters(60, 5);
    setPower(300);
    tick();

    struct Row
    {
        GraphId id;
        QPointF newest, previous;
    };
    // Graph 2's 150 is drawn at its maximum, 100, and the cross graph's point (50, 150) at (50,
    // 10); on the time graphs the X is the tick's number.
    const Row rows[] = {{GraphId::Meter1OverTime, {2, 60}, {1, 50}},
                        {GraphId::Meter2OverTime, {2, 5}, {1, 100}},
                        {GraphId::PowerOverTime, {2, 300}, {1, 450}},
                        {GraphId::Meter2OverMeter1, {60, 5}, {50, 10}}};
    for (const Row& r : rows) {
        const GraphAxes& axes = graph(r.id).axes();
        const PictureBox& picture = graph(r.id).picture();
        const int which = static_cast<int>(r.id);
        EXPECT_EQ(axes.pointX, r.newest.x()) << which;
        EXPECT_EQ(static_cast<double>(axes.pointY), r.newest.y()) << which;
        // toPixels maps graph units to picture pixels, so the checks find the exact pixel of each
        // point.
        const QPoint newest = picture.toPixels(r.newest).toPoint();
        const QPoint previous = picture.toPixels(r.previous).toPoint();
        EXPECT_EQ(picture.image().pixel(newest), kRed) << which;
        EXPECT_EQ(picture.image().pixel(previous), kGreen) << which;
        // The first line of the run starts at (0, 0), where a green disc stays.
        EXPECT_EQ(picture.image().pixel(picture.toPixels({0, 0}).toPoint() + QPoint(1, -1)), kGreen)
            << which;
    }
}

struct RejectedCase
{
    const char* name;
    std::optional<QString> answer;
    QString nextDefault;
};

class RejectedEntries : public TimedRunTest, public ::testing::WithParamInterface<RejectedCase>
{
};

TEST_P(RejectedEntries, StartNothingSilentlyAndAreOfferedAgain)
{
    const RejectedCase& c = GetParam();
    // A finished three-tick run leaves a record, so the rejected entry must still clear it.
    clickMeasure("3");
    tickToTheEnd();
    ASSERT_EQ(record().tickCount(), 3);
    // Forgets the boxes shown so far; shown() below then counts only this test's two prompts.
    dialogs.clear();

    clickMeasure(c.answer);

    // A rejected entry is kept as typed for the next prompt; Cancel leaves it empty.
    EXPECT_EQ(internals(*controller).timedRun().lastEntry(), c.nextDefault);
    EXPECT_FALSE(internals(*controller).runTimer().isEnabled());
    EXPECT_EQ(xMaximumTexts(), QStringList({"1", "1", "1", "1"})) << "graphs left at 0 to 1";
    EXPECT_EQ(record().tickCount(), 0);
    EXPECT_TRUE(record().enteredTime().isEmpty());
    ASSERT_NE(result(), nullptr);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(resultTexts().time, "");

    // A second, cancelled prompt reveals the default it offers.
    clickMeasure(std::nullopt);
    ASSERT_EQ(dialogs.shown().size(), 2U) << "no message";
    EXPECT_EQ(dialogs.shown()[1].defaultText, c.nextDefault);
}

// Letters, trailing units, full-width digits and blanks are all refused, while Runs accepts " 2 ".
INSTANTIATE_TEST_SUITE_P(
    Answers, RejectedEntries,
    ::testing::Values(RejectedCase{"Cancel", std::nullopt, ""},
                      RejectedCase{"Text", QStringLiteral("abc"), "abc"},
                      RejectedCase{"TrailingText", QStringLiteral("30s"), "30s"},
                      RejectedCase{"FullWidthDigits", QStringLiteral("３０"), "３０"},
                      RejectedCase{"Blank", QStringLiteral("  "), "  "}),
    [](const ::testing::TestParamInfo<RejectedCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(TimedRunTest, AClickDuringARunStopsItBeforeThePrompt)
{
    clickMeasure("30");
    tick();
    tick();
    // Two ticks of a 30-second run leave 28 to go.
    ASSERT_EQ(ui().lblCount->text(), "28");

    bool stoppedAtPrompt = false;
    dialogs.whileOpen([&](const ShownBox&) {
        stoppedAtPrompt = !internals(*controller).runTimer().isEnabled() && record().tickCount() == 0;
    });
    // A rejected entry, so the click only stops the run in progress.
    clickMeasure("abc");

    EXPECT_TRUE(stoppedAtPrompt);
    EXPECT_FALSE(internals(*controller).runTimer().isEnabled());
    EXPECT_EQ(record().tickCount(), 0);

    // The next run starts from the beginning.
    clickMeasure("5");
    tick();
    // Five seconds less one tick leaves 4: the count restarts from the new entry.
    EXPECT_EQ(ui().lblCount->text(), "4");
    EXPECT_EQ(record().tickCount(), 1);
}

TEST_F(TimedRunTest, APromptThatFailsStartsNothingEvenAfterAnAcceptedEntry)
{
    clickMeasure("30");
    ASSERT_TRUE(internals(*controller).runTimer().isEnabled());

    ui().cmdMeasure->click(); // no answer scripted: the box fails

    // The last accepted entry stays the default.
    EXPECT_EQ(internals(*controller).timedRun().lastEntry(), "30");
    EXPECT_FALSE(internals(*controller).runTimer().isEnabled());
    EXPECT_EQ(xMaximumTexts(), QStringList({"1", "1", "1", "1"}));
}

TEST_F(TimedRunTest, ATimeOfZeroRunsOneTickAndDrawsNothingOnTheTimeGraphs)
{
    setMeters(50, 5);
    setPower(250);

    clickMeasure("0");
    // The single tick takes the count from 0 below zero and ends the run.
    tick();

    EXPECT_TRUE(ended());
    EXPECT_EQ(powerList(), QStringList({"250"}));
    EXPECT_EQ(resultTexts().time, "0");
    for (GraphId id : {GraphId::Meter1OverTime, GraphId::Meter2OverTime, GraphId::PowerOverTime}) {
        const QImage& image = graph(id).picture().image();
        EXPECT_EQ(countPixels(image, kRed) + countPixels(image, kGreen), 0) << static_cast<int>(id);
    }
    // Graph 3's X axis is meter 1's range, not the time.
    EXPECT_GT(countPixels(graph(GraphId::Meter2OverMeter1).picture().image(), kRed), 0);
}

TEST_F(TimedRunTest, ARunEndsAtTheLargestCountItCanHold)
{
    setPower(2);
    // The thousands separator is accepted, so the entry is 100000 seconds.
    clickMeasure("100,000");
    // A run of nine hours, on a driven timer.
    for (int i = 0; i < kLongestRun - 1; ++i)
        tick();
    ASSERT_TRUE(internals(*controller).runTimer().isEnabled());
    // After kLongestRun - 1 ticks the countdown reads 67234, that is, 100000 less the 32766 ticks
    // taken.
    EXPECT_EQ(ui().lblCount->text(), "67234");
    // The next tick reaches the largest count and ends the run long before the entered time.
    tick();

    EXPECT_TRUE(ended());
    EXPECT_EQ(record().tickCount(), 32767);
    EXPECT_EQ(graph(GraphId::PowerOverTime).axes().pointX, 32767);
    const ResultTexts texts = resultTexts();
    EXPECT_EQ(texts.time, "32767") << "the seconds measured, not the ones asked for";
    EXPECT_EQ(texts.average, "2");
    // 2 W for each of 32767 seconds gives 65534.
    EXPECT_EQ(texts.energy, "65534");
}

TEST_F(TimedRunTest, TheResultWindowIsMadeAnewAfterItWasClosed)
{
    clickMeasure("1");
    tick();
    ASSERT_TRUE(form().isVisible());
    // Closing schedules the deletion; discardClosedWindows() carries it out.
    form().closeButton().click();
    discardClosedWindows();
    EXPECT_EQ(result(), nullptr) << "closing discards it";

    clickMeasure("1");
    ASSERT_NE(result(), nullptr) << "the start creates it, hidden";
    EXPECT_FALSE(form().isVisible());
    tick();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(resultTexts().time, "1");
}

// The whole path: runs end, their result windows save into a desktop folder. Every sample is
// written, and a second save within the same second gets a name of its own.
TEST_F(TimedRunTest, ResultsOfRunsAreSavedWithEverySample)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    // Saves go to the temporary folder, stamped with a fixed clock, so the file names below are
    // known.
    internals(*controller).timedRun().setSaveTarget(
        [&] { return desktop.path(); },
        [] { return QDateTime(QDate(2006, 9, 21), QTime(14, 5, 9)); });
    // The captions as the reception leaves them for the meters.
    for (const auto& [meter, name, label] :
         {std::tuple{Meter::One, "電　圧", "電　圧 [V]"}, std::tuple{Meter::Two, "電　流", "電　流 [A]"}}) {
        // The CSV header takes these axis labels as its meter columns.
        internals(*controller).state().reading(meter).name = QString::fromUtf8(name);
        internals(*controller).state().reading(meter).axisLabel = QString::fromUtf8(label);
    }
    PerSecondWindow& second = internals(*controller).perSecondWindow().use();
    std::vector<int> selected;

    auto runAndSave = [&](const char* entry, int ticks) {
        clickMeasure(entry);
        for (int i = 1; i <= ticks; ++i) {
            // Tick i samples 12 + 0.5 i for meter 1 and for the power: 12.5, 13, 13.5 and 14 over
            // four ticks.
            setMeters(12 + i * 0.5, 1);
            setPower(static_cast<float>(12 + i * 0.5));
            tick();
        }
        EXPECT_TRUE(ended()) << entry;
        form().saveButton().click();
        for (const QListWidget* list :
             {&second.powerList(), &second.meter1List(), &second.meter2List()})
            EXPECT_EQ(list->currentRow(), ticks - 1) << "the last row written";
        discardClosedWindows();
        EXPECT_EQ(result(), nullptr) << "a save discards the window";
    };
    // An entry of 3.5 counts 2.5, 1.5, 0.5, then -0.5, so it takes four ticks.
    runAndSave("3.5", 4);
    runAndSave("-5", 1);
    runAndSave("1,000", 1000);

    auto read = [&](const char* name) {
        QFile file(QDir(desktop.path()).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The files are written in Shift_JIS, so they are decoded that way before comparing.
        QStringDecoder cp932("Shift_JIS");
        return QString(cp932(file.readAll()));
    };
    // Worked: the four powers average 13.25, peak at 14 and sum to 53; the file name joins the
    // fixed clock's fields without zero padding.
    EXPECT_EQ(read("Sample_20069211459.csv"), "測定日: 2006/9/21\r\n"
                                              "測定時間: 3.5秒\r\n"
                                              "平均電力値: 13.25W\r\n"
                                              "最大瞬間電力値: 14W\r\n"
                                              "積算電力値: 53J\r\n"
                                              "時　間 [s],電　力 [W],電　圧 [V],電　流 [A]\r\n"
                                              "1,12.5,12.5,1\r\n"
                                              "2,13,13,1\r\n"
                                              "3,13.5,13.5,1\r\n"
                                              "4,14,14,1\r\n");
    // A second save stamped with the same second gets the suffix _2, the third _3.
    EXPECT_EQ(read("Sample_20069211459_2.csv"), "測定日: 2006/9/21\r\n"
                                                "測定時間: -5秒\r\n"
                                                "平均電力値: 12.5W\r\n"
                                                "最大瞬間電力値: 12.5W\r\n"
                                                "積算電力値: 12.5J\r\n"
                                                "時　間 [s],電　力 [W],電　圧 [V],電　流 [A]\r\n"
                                                "1,12.5,12.5,1\r\n");
    // A thousand seconds, and the time line one column.
    const QStringList thousand = read("Sample_20069211459_3.csv").split("\r\n");
    EXPECT_EQ(thousand.value(1), "測定時間: 1000秒");
    // Six header lines, a thousand rows, and the empty piece after the last CRLF.
    EXPECT_EQ(thousand.size(), 6 + 1000 + 1);
    // Index 1005 is row 1000, whose power is 12 + 500 = 512.
    EXPECT_EQ(thousand.value(1005), "1000,512,512,1");
    EXPECT_EQ(dialogs.shown().size(), 3U) << "a save that succeeds is silent";
}

// Ticks by hand: each tick's sample is on disk at once, and the file goes when the results are
// shown or a new start stops the run.
TEST_F(TimedRunTest, ARunIsKeptOnDiskUntilItsResultsAreShown)
{
    const QString kept = internals(*controller).timedRun().recoveryPath();
    // The path lies under the state folder that the environment names.
    ASSERT_TRUE(kept.startsWith(qEnvironmentVariable("XDG_STATE_HOME") + "/pelmora/"));
    clickMeasure("3");
    setMeters(12.5, 1.2);
    setPower(15);
    tick();
    tick();
    // After two ticks the file already holds both samples; sample(1) is the second one.
    const RecoveryCheck check = checkRecoveryFile(kept);
    ASSERT_EQ(check.status, RecoveryCheck::Status::Found);
    ASSERT_EQ(check.run->tickCount(), 2);
    EXPECT_EQ(check.run->sample(1).powerText, "15");
    EXPECT_EQ(check.run->sample(1).meter1Text, "12.5");
    // No captions were set for the meters in this fixture, so the header reads No Data.
    EXPECT_EQ(check.run->columnHeaders().meter1, "No Data");

    tick();
    ASSERT_TRUE(ended());
    // The file is removed once the results are shown.
    EXPECT_FALSE(QFile::exists(kept));

    // The picture of that run: its axes and the captions the meters left.
    const ResultPictureData frame = resultPictureData(record());
    EXPECT_EQ(frame.graphs[2].tabName, "電　力");
    // The power graph's X maximum is the entry, 3, and its Y maximum the default, 600.
    EXPECT_EQ(frame.graphs[2].xMaximum, 3);
    EXPECT_EQ(frame.graphs[2].yMaximum, 600);
    EXPECT_EQ(frame.graphs[0].tabName, "No Data");
    EXPECT_TRUE(frame.graphs[3].cross);
    // No clock was replaced here, so the time is the current one, within five seconds.
    EXPECT_LE(qAbs(frame.measuredAt.secsTo(QDateTime::currentDateTime())), 5);

    // A run stopped by a new start leaves nothing behind either.
    clickMeasure("10");
    tick();
    ASSERT_TRUE(QFile::exists(kept));
    clickMeasure(std::nullopt);
    // A cancelled prompt still stops the running run first, and that removes the file.
    EXPECT_FALSE(QFile::exists(kept));
}

TEST_F(TimedRunTest, EveryRunThatEndsIsKeptWithTheConditionTypedForIt)
{
    RunLibrary* library = internals(*controller).runLibrary();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->isOpen());
    EXPECT_EQ(library->path(), qEnvironmentVariable("XDG_STATE_HOME") + "/pelmora/runs.sqlite");
    clickMeasure("2");
    setMeters(12.5, 1.2);
    setPower(15);
    tickToTheEnd();
    ASSERT_TRUE(ended());
    std::vector<KeptRunSummary> runs = library->list();
    // One entry per run that ended.
    ASSERT_EQ(runs.size(), 1u);
    const RunId first = runs[0].id;
    EXPECT_EQ(runs[0].tickCount, 2);
    EXPECT_EQ(runs[0].energyText, resultTexts().energy);
    // Nothing has been typed yet, so the condition is empty.
    EXPECT_TRUE(runs[0].condition.isEmpty());

    // Typed into the result window, the condition goes with the run once Enter ends it.
    QLineEdit& condition = form().conditionBox();
    commitText(condition, QStringLiteral("10\u03a9"));
    // Return ends editing and writes the condition to the kept run.
    QTest::keyClick(&condition, Qt::Key_Return);
    EXPECT_EQ(library->summary(first)->condition, QStringLiteral("10\u03a9"));
    // Replacing the text and pressing Return again overwrites the stored condition.
    condition.selectAll();
    QTest::keyClicks(&condition, QStringLiteral("LED"));
    QTest::keyClick(&condition, Qt::Key_Return);
    EXPECT_EQ(library->summary(first)->condition, QStringLiteral("LED"));

    // Typing the next run cuts short still belongs to the run it was typed for; a run stopped
    // by a new start is not kept, and the next run starts without a condition.
    QTest::keyClicks(&condition, QStringLiteral("!"));
    clickMeasure("5");
    tick();
    // The new start empties the condition box.
    EXPECT_TRUE(form().conditionBox().text().isEmpty());
    runOnce("1", 1);
    ASSERT_TRUE(ended());
    runs = library->list();
    ASSERT_EQ(runs.size(), 2u);
    // The list puts the newest run first; the run stopped by the "5" start is absent, and "LED!"
    // went with the first run.
    EXPECT_EQ(runs[1].id, first);
    EXPECT_EQ(runs[1].condition, QStringLiteral("LED!"));
    EXPECT_TRUE(runs[0].condition.isEmpty());
    EXPECT_EQ(runs[0].tickCount, 1);
    for (const ShownBox& box : dialogs.shown())
        EXPECT_EQ(box.kind, ShownBox::Kind::Input) << box.text.toStdString();
}

TEST(TimedRunRecovery, StartUpOffersARunLeftBehindOverTheMainWindow)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    {
        // The block closes the recovery file before start-up reads it, leaving a run with one
        // sample, as if it had stopped early.
        RunRecord run;
        run.start("20", 20, QDateTime::currentDateTime());
        run.append({12.5, 1.2, 15});
        RecoveryFile left(RecoveryFile::defaultPath());
        ASSERT_TRUE(left.begin(run));
        left.appendSample(1, run.sample(0));
    }
    QStringList log;
    ScriptedDialogs dialogs;
    // The offer to save is answered Yes.
    dialogs.answerMessages({MessageResult::Yes});
    bool windowShown = false;
    std::unique_ptr<MeasureController> controller = makeQuietController(log, dialogs);
    internals(*controller).timedRun().setSaveTarget(
        [&] { return desktop.path(); },
        [] { return QDateTime(QDate(2026, 12, 14), QTime(8, 1, 2)); });
    // Records whether the main window is already visible when the offer appears.
    dialogs.whileOpen([&](const ShownBox&) { windowShown = controller->window().isVisible(); });
    controller->startUp();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              "前回の測定が途中で終了しました。記録された 1 秒分のデータをデスクトップに"
              "保存しますか?");
    EXPECT_TRUE(windowShown);
    // After saving, the leftover file is removed and one CSV appears, named from the fixed clock.
    EXPECT_FALSE(QFile::exists(RecoveryFile::defaultPath()));
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files), QStringList({"Sample_20261214812.csv"}));
    // The run saved is kept beside the runs that ended.
    const std::vector<KeptRunSummary> kept = internals(*controller).runLibrary()->list();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].tickCount, 1);
    EXPECT_EQ(kept[0].peakPowerText, "15");
    // Reset before the deferred deletes are delivered, so its closed windows are gone when the
    // test ends.
    controller.reset();
    discardClosedWindows();
}

TEST_F(TimedRunTest, CompareOpensOneComparisonWindowWithTheRunJustKept)
{
    clickMeasure("2");
    setMeters(12.5, 1.2);
    setPower(15);
    tickToTheEnd();
    ASSERT_TRUE(ended());
    // The condition typed becomes the run's legend in the comparison.
    commitText(form().conditionBox(), QStringLiteral("LED"));
    form().compareButton().click();
    SecondaryWindow<CompareWindow>& compare = internals(*controller).compareWindow();
    CompareWindow* first = compare.existing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    const CompareHandler* handler = first->findChild<CompareHandler*>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->comparison()->legend, QStringList({"LED"})) << "today's run, as typed";

    // The main window's button brings the same window back.
    internals(*controller).window().findChild<QPushButton*>(QStringLiteral("cmdCompare"))->click();
    // The same pointer: the button reuses the open window.
    EXPECT_EQ(compare.existing(), first);
    first->close();
    discardClosedWindows();
    // Closing it and delivering the deletes leaves no window.
    EXPECT_FALSE(compare.exists());
}

// Stands in for the platform's keep-awake: what the run asked of it, in order.
class RecordingKeepAwake : public KeepAwake
{
public:
    void hold() override { calls << QStringLiteral("hold"); }
    void release() override { calls << QStringLiteral("release"); }
    // Every hold and release, in call order.
    QStringList calls;
};

// A started main window like the fixture's, whose run keeps the machine awake through `keepAwake`
// and whose end is counted.
std::unique_ptr<MeasureController> controllerKeepingAwake(
    QStringList& log, Dialogs& dialogs, std::shared_ptr<KeepAwake> keepAwake, int& ends)
{
    MeasureController::Options options;
    options.holdTitle = [] {};
    // ends is captured by reference, so it must outlive the controller.
    options.endProgram = [&ends] { ++ends; };
    options.keepAwake = std::move(keepAwake);
    auto controller = std::make_unique<MeasureController>(
        [&log](QObject* parent) { return std::make_unique<test::RecordingCommControl>(log, parent); },
        dialogs, std::move(options));
    controller->startUp();
    return controller;
}

// The machine is held awake exactly while the run's timer runs: from the accepted entry to the
// last tick or to the click that stops the run; never while the prompt is open, nor for an
// entry that starts nothing.
TEST(TimedRunKeepAwake, HeldFromTheStartToTheEndOrTheStopOfARun)
{
    auto keepAwake = std::make_shared<RecordingKeepAwake>();
    QStringList log;
    ScriptedDialogs dialogs;
    int ends = 0;
    std::unique_ptr<MeasureController> controller =
        controllerKeepingAwake(log, dialogs, keepAwake, ends);
    // Taken once so the lambdas below reach the run timer.
    MeasureControllerInternals parts = internals(*controller);
    auto clickMeasure = [&](std::optional<QString> answer) {
        dialogs.answerInputs({std::move(answer)});
        test::ui(*controller).cmdMeasure->click();
    };
    auto tick = [&] { emit parts.runTimer().tick(); };

    clickMeasure("2");
    // Held as soon as the entry is accepted, before any tick.
    EXPECT_EQ(keepAwake->calls, QStringList({"hold"}));
    tick();
    EXPECT_EQ(keepAwake->calls, QStringList({"hold"}));
    tick();
    ASSERT_FALSE(parts.runTimer().isEnabled());
    // The second tick ends the two-second run and releases.
    EXPECT_EQ(keepAwake->calls, QStringList({"hold", "release"}));

    // A click during a run stops it before the prompt; an entry that is refused, or no entry,
    // starts nothing.
    keepAwake->calls.clear();
    clickMeasure("30");
    tick();
    QStringList atPrompt;
    // Snapshot taken at the prompt: the run in progress has already been released.
    dialogs.whileOpen([&](const ShownBox&) { atPrompt = keepAwake->calls; });
    clickMeasure("abc");
    EXPECT_EQ(atPrompt, QStringList({"hold", "release"}));
    clickMeasure(std::nullopt);
    // Neither the refused entry nor the cancel held again.
    EXPECT_EQ(keepAwake->calls, QStringList({"hold", "release"}));

    // A new entry during a run starts the run again, held again.
    keepAwake->calls.clear();
    clickMeasure("30");
    clickMeasure("10");
    // Each start stops the run in progress first, so holds and releases alternate.
    EXPECT_EQ(keepAwake->calls, QStringList({"hold", "release", "hold"}));

    controller.reset();
    discardClosedWindows();
}

// However the program ends during a run, the run stops and the machine may sleep again; the
// run's copy on disk stays for the next start. A program ended while the prompt is open (the
// system closing its windows) starts no run after it.
TEST(TimedRunKeepAwake, ReleasedWhenTheProgramEnds)
{
    enum class End { CloseWindow, EndButton, ControllerGone, DuringPrompt };
    for (const End end : {End::CloseWindow, End::EndButton, End::ControllerGone, End::DuringPrompt}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto keepAwake = std::make_shared<RecordingKeepAwake>();
        QStringList log;
        ScriptedDialogs dialogs;
        dialogs.answerMessages({MessageResult::Yes});
        int ends = 0;
        std::unique_ptr<MeasureController> controller =
            controllerKeepingAwake(log, dialogs, keepAwake, ends);
        MeasureControllerInternals parts = internals(*controller);
        // The window is closed from inside the prompt, as the system does when it closes windows.
        if (end == End::DuringPrompt)
            dialogs.whileOpen([&](const ShownBox&) { controller->window().close(); });
        // The prompt still returns 30, which must start no run after the close.
        dialogs.answerInputs({QStringLiteral("30")});
        test::ui(*controller).cmdMeasure->click();
        // Ticks once only when a run started, which is every case but DuringPrompt.
        if (parts.runTimer().isEnabled())
            emit parts.runTimer().tick();

        switch (end) {
        case End::CloseWindow:
            controller->window().close();
            break;
        case End::EndButton:
            // The scripted Yes answers the exit question.
            test::ui(*controller).cmdEnd->click();
            break;
        case End::ControllerGone:
            controller.reset();
            break;
        case End::DuringPrompt:
            break;
        }

        EXPECT_EQ(keepAwake->calls,
                  end == End::DuringPrompt ? QStringList() : QStringList({"hold", "release"}));
        // After ControllerGone there is no controller left to check.
        if (controller) {
            EXPECT_EQ(ends, 1);
            EXPECT_FALSE(parts.runTimer().isEnabled());
            // The copy on disk stays, to be offered at the next start.
            if (end != End::DuringPrompt) {
                EXPECT_TRUE(QFile::exists(parts.timedRun().recoveryPath()));
            }
            controller.reset();
        }
        // Holds and releases balance in every case.
        EXPECT_EQ(keepAwake->calls.count(QStringLiteral("hold")),
                  keepAwake->calls.count(QStringLiteral("release")));
        // Removes the kept copy so the next iteration's start-up finds no leftover run to offer.
        QFile::remove(RecoveryFile::defaultPath());
        discardClosedWindows();
    }
}

// Once with the real run timer: a two-second run takes two ticks and at least two seconds, and
// ends with its results shown and the timer stopped.
TEST_F(TimedRunTest, RealTimerRunsATwoSecondRun)
{
    setPower(4);
    QElapsedTimer clock;
    clock.start();
    clickMeasure("2");
    // isTicking shows the real timer is running, not only enabled.
    ASSERT_TRUE(internals(*controller).runTimer().isTicking());

    // qWaitFor runs the event loop until the result window shows, or until ten seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result() != nullptr && form().isVisible(); }, 10000));

    // 1900 ms leaves room for timer slack over the two one-second intervals.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(ended());
    EXPECT_EQ(record().tickCount(), 2);
    EXPECT_EQ(powerList(), QStringList({"4", "4"}));
    // Two samples of 4 W give 8.
    EXPECT_EQ(resultTexts().energy, "8");
    EXPECT_FALSE(internals(*controller).runTimer().isTicking());
}

} // namespace
} // namespace pelmora
