// The big view fed as the program feeds it: the live readings through the stream the main
// window reads too, the run through its record. What it shows is the main window's text, a
// silent meter's 「---」 at once, the day's energy with what it means, the run's seconds and
// power; its theme is remembered; Esc, F11 and its button close it; screen readers hear it.
#include "accessible_texts.h"
#include "acquisition/function_codes.h"
#include "acquisition/live_display_fan_out.h"
#include "big_view/big_value_box.h"
#include "big_view/big_view_handler.h"
#include "big_view/big_view_window.h"
#include "big_view/run_power_graph.h"
#include "measurement/run_record.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <set>

namespace pelmora {
namespace {

using namespace std::chrono_literals;

// What the main window was given, in its place.
class MainWindowTexts : public LiveDisplay
{
public:
    // Stands in for the main window and keeps the value, captions, power and energy text it was
    // last given, so the big view's controls can be compared against them.
    void showValue(Meter meter, const QString& text) override { value[indexOf(meter)] = text; }
    void showCaptions(Meter meter, const FunctionCaptions& c) override { captions[indexOf(meter)] = c; }
    void showDroppedFrames(Meter, long, const QString&) override {}
    // A silent meter's value becomes silentValueText(), so the main window's value and the big
    // view's dashes come from the same text.
    void showSilence(Meter meter, int) override { value[indexOf(meter)] = silentValueText(); }
    void showHeard(Meter) override {}
    void showPower(const QString& text) override { power = text; }
    void showEnergy(const QString& text, double) override { energy = text; }

    std::array<QString, 2> value;
    std::array<FunctionCaptions, 2> captions;
    QString power;
    QString energy;
};

// Closed views are deleted through deferred-delete events; sending those now runs the deletions,
// so QPointers to closed views read null when a test checks them.
void discardClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets its own temporary folder for the settings file and the teacher's uses table,
// while the shipped table comes from the build's PELMORA_EVERYDAY_USES_FILE.
class BigViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        options.usesPath = folder.filePath(QStringLiteral("everyday-uses.txt"));
        options.shippedUsesPath = QStringLiteral(PELMORA_EVERYDAY_USES_FILE);
        // With a zero refresh the tests read a view's texts straight after feeding readings; tests
        // of throttled redrawing set 250 ms before calling open().
        options.refresh = 0ms;
    }
    void TearDown() override
    {
        // A view already closed and deleted leaves a null QPointer, and deleting null does
        // nothing.
        for (const QPointer<BigViewWindow>& view : views)
            delete view.data();
        discardClosedWindows();
    }

    BigViewWindow& open()
    {
        QPointer<BigViewWindow> view = BigViewHandler::createWindow(readings, record, options);
        // Every view opens at 1024×768 and is kept as a QPointer so TearDown can delete those
        // still open.
        view->resize(1024, 768);
        view->show();
        views.push_back(view);
        return *view;
    }
    static BigViewHandler& handler(BigViewWindow& view)
    {
        // Searches the window's descendants and dereferences the result unchecked.
        return *view.findChild<BigViewHandler*>();
    }
    // Throws instead of returning null, so a wrong control name fails with that name rather than
    // crashing.
    template <class Control> static Control& control(BigViewWindow& view, const char* name)
    {
        auto* found = view.findChild<Control*>(QString::fromLatin1(name));
        if (found == nullptr)
            throw std::logic_error(std::string("no control ") + name);
        return *found;
    }
    // Values are read from QLineEdit controls and captions from QLabel controls.
    static QString shown(BigViewWindow& view, const char* name)
    {
        return control<QLineEdit>(view, name).text();
    }
    static QString label(BigViewWindow& view, const char* name)
    {
        return control<QLabel>(view, name).text();
    }
    // A reading of a meter, as the receive handler writes it.
    void reading(Meter meter, const QString& value, const char* code)
    {
        // Readings go through the fan-out, which passes each call to main and to every attached
        // view, the same path the program uses.
        readings.showValue(meter, value);
        readings.showCaptions(meter, *captionsFor(QString::fromLatin1(code)));
    }

    QTemporaryDir folder;
    BigViewOptions options;
    MainWindowTexts main;
    LiveDisplayFanOut readings{main};
    RunRecord record;
    // QPointer, so a view deleted on closing is seen as null.
    std::vector<QPointer<BigViewWindow>> views;
};

TEST_F(BigViewTest, EachValueIsTheMainWindowsTextWithItsCaptionAndUnit)
{
    BigViewWindow& view = open();
    const char* const boxes[] = {"txtValue1", "txtValue2", "txtPower"};
    auto expectSame = [&](BigViewWindow& v) {
        EXPECT_EQ(shown(v, boxes[0]), main.value[0]);
        EXPECT_EQ(shown(v, boxes[1]), main.value[1]);
        EXPECT_EQ(shown(v, boxes[2]), main.power);
        EXPECT_EQ(label(v, "lblData1"), main.captions[0].name);
        EXPECT_EQ(label(v, "lblUnit1"), main.captions[0].unit);
        EXPECT_EQ(label(v, "lblData2"), main.captions[1].name);
        EXPECT_EQ(label(v, "lblUnit2"), main.captions[1].unit);
    };
    // The steps include exponent notation, a negative value and an empty power; the view must show
    // each exactly as the main window received it.
    const std::tuple<const char*, const char*, const char*> steps[] = {
        {"11.79", "246.2", "2.902698"},
        {"-0.5", "0.012", "-6E-06"},
        {"8.33333333333333E-07", "1000", ""},
    };
    for (const auto& [volts, milliamperes, watts] : steps) {
        reading(Meter::One, QString::fromLatin1(volts), "DCV");
        reading(Meter::Two, QString::fromLatin1(milliamperes), "DmA");
        readings.showPower(QString::fromLatin1(watts));
        SCOPED_TRACE(volts);
        expectSame(view);
    }
    // The captions come from captionsFor: DCV gives 電 圧 and DmA gives mA, while the power's unit
    // is always W.
    EXPECT_EQ(label(view, "lblData1"), QStringLiteral("電\u3000圧"));
    EXPECT_EQ(label(view, "lblUnit2"), QStringLiteral("mA"));
    EXPECT_EQ(label(view, "lblPowerUnit"), QStringLiteral("W"));

    // A meter switched to resistance: its caption and unit follow.
    reading(Meter::One, QStringLiteral("4.7"), "OHM");
    expectSame(view);
    EXPECT_EQ(label(view, "lblUnit1"), QStringLiteral("\u03A9"));

    // A view opened later starts from the same texts.
    BigViewWindow& later = open();
    // A view opened after the readings starts from the fan-out's latest texts without waiting for
    // a new one.
    expectSame(later);
}

TEST_F(BigViewTest, ASilentMeterShowsDashesAtOnceNeverItsLastNumber)
{
    // A 250 ms refresh makes periodic redrawing slower than the checks below, which then prove
    // silence is shown immediately rather than on the next tick.
    options.refresh = 250ms;
    BigViewWindow& view = open();
    reading(Meter::One, QStringLiteral("12"), "DCV");
    reading(Meter::Two, QStringLiteral("250"), "DmA");
    readings.showPower(QStringLiteral("3"));
    // At a 250 ms refresh the numbers appear only on a tick, so the test waits for them, with a
    // timeout of 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(view, "txtPower") == "3"; }, 5000));
    EXPECT_EQ(shown(view, "txtValue1"), "12");
    EXPECT_EQ(label(view, "lblSilent1"), "");

    // Without waiting for the next refresh.
    readings.showSilence(Meter::One, 2);
    readings.showPower(QString());
    EXPECT_EQ(shown(view, "txtValue1"), QStringLiteral("---"));
    EXPECT_EQ(main.value[0], QStringLiteral("---"));
    EXPECT_EQ(label(view, "lblSilent1"), QStringLiteral("2 秒前から受信なし"));
    EXPECT_EQ(label(view, "lblData1"), QStringLiteral("電\u3000圧")) << "its captions stay";
    readings.showSilence(Meter::One, 5);
    EXPECT_EQ(label(view, "lblSilent1"), QStringLiteral("5 秒前から受信なし"));
    EXPECT_EQ(shown(view, "txtValue2"), "250") << "the other meter goes on";

    // A view opened meanwhile shows the dashes too, not the number before them.
    options.refresh = 0ms;
    BigViewWindow& later = open();
    EXPECT_EQ(shown(later, "txtValue1"), QStringLiteral("---"));
    EXPECT_EQ(label(later, "lblSilent1"), QStringLiteral("5 秒前から受信なし"));
    // The power was cleared with an empty string while the meter was silent, and the later view
    // shows it empty too.
    EXPECT_EQ(shown(later, "txtPower"), QString()) << "as the main window, no power";

    // The meter's next reading ends it.
    readings.showValue(Meter::One, QStringLiteral("12.5"));
    readings.showHeard(Meter::One);
    // The new number arrives on a refresh tick, so the test waits; the silence label clears with
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(view, "txtValue1") == "12.5"; }, 5000));
    EXPECT_EQ(label(view, "lblSilent1"), "");
    EXPECT_EQ(shown(later, "txtValue1"), "12.5");
}

TEST_F(BigViewTest, ReadingsArrivingManyTimesASecondEndOnTheLatest)
{
    options.refresh = 250ms;
    BigViewWindow& view = open();
    // Counts each redraw of the value's digits.
    QSignalSpy changes(&control<QLineEdit>(view, "txtValue1"), &QLineEdit::textChanged);
    // 40 readings 5 ms apart take about 200 ms. Fewer than 40 changes shows redraws are batched,
    // and the final "40" shows the latest reading wins.
    for (int i = 1; i <= 40; ++i) {
        readings.showValue(Meter::One, QString::number(i));
        QTest::qWait(5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(view, "txtValue1") == "40"; }, 5000));
    EXPECT_LT(changes.count(), 40) << "the digits are not redrawn for every reading";
    EXPECT_GE(changes.count(), 1);
}

TEST_F(BigViewTest, TheDaysEnergyInJoulesAndWattHoursWithWhatItMeans)
{
    BigViewWindow& view = open();
    EXPECT_EQ(shown(view, "txtEnergy"), "") << "no energy before the first second";
    EXPECT_EQ(label(view, "lblMeaning"), "");
    // The boxes show the joules argument, 84, and watt-hours 84 / 3600 = 0.02333…, displayed as
    // 0.02333. The meaning comes from the shipped table's LED bulb: 84 J / 7 W = 12 s.
    readings.showEnergy(QStringLiteral("2.33333333333333E-05"), 84);
    EXPECT_EQ(shown(view, "txtEnergy"), "84");
    EXPECT_EQ(label(view, "lblEnergyUnit"), "J");
    EXPECT_EQ(shown(view, "txtEnergyWh"), "0.02333");
    EXPECT_EQ(label(view, "lblEnergyWhUnit"), "Wh");
    EXPECT_EQ(label(view, "lblMeaning"), QStringLiteral("この電力量で LED電球(7 W)が 12 秒 点灯"));
    // usesPath does not exist yet, so the handler holds the shipped defaults.
    EXPECT_EQ(handler(view).uses(), defaultEverydayUses()) << "the shipped table";

    // The teacher's table is read again at the next opening.
    QFile table(options.usesPath);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write(QStringLiteral("テレビ, 100 W, 映る\n").toUtf8());
    table.close();
    // The open view keeps the table it read; only a view opened afterwards reads the new one: 84 J
    // / 100 W = 0.84 s.
    EXPECT_EQ(label(view, "lblMeaning"), QStringLiteral("この電力量で LED電球(7 W)が 12 秒 点灯"));
    BigViewWindow& reopened = open();
    EXPECT_EQ(label(reopened, "lblMeaning"), QStringLiteral("この電力量で テレビ(100 W)が 0.84 秒 映る"));
}

TEST_F(BigViewTest, DuringARunTheSecondsLeftAndItsPowerSoFar)
{
    BigViewWindow& view = open();
    auto& graph = control<RunPowerGraph>(view, "picRunGraph");
    auto& count = control<QLineEdit>(view, "txtCount");
    // The graph and the countdown are hidden while no run is going.
    EXPECT_FALSE(graph.isVisible());
    EXPECT_FALSE(count.isVisible());

    record.clear();
    record.start(QStringLiteral("30"), 30, QDateTime::currentDateTime());
    EXPECT_TRUE(graph.isVisible());
    EXPECT_TRUE(count.isVisible());
    EXPECT_EQ(count.text(), "30");
    EXPECT_EQ(label(view, "lblRestMsg"), QStringLiteral("あと"));
    EXPECT_EQ(label(view, "lblSecondMsg"), QStringLiteral("秒"));
    // Each append counts one second, so the countdown reaches 30 − 3 = 27. Points are (second,
    // third field), and a missing current still adds a point at 0. These cases give axis limits of
    // 10 for a peak of 6.25, and −5 for a low of −3.
    record.append({12.0, 250.0, 3.0f});
    record.append({12.0, std::nullopt, 0.0f});
    record.append({12.5, 500.0, 6.25f});
    EXPECT_EQ(count.text(), "27");
    EXPECT_EQ(graph.points(), std::vector<QPointF>({{1, 3}, {2, 0}, {3, 6.25}}));
    EXPECT_EQ(graph.powerMaximum(), 10);
    EXPECT_EQ(graph.powerMinimum(), 0);
    // The energy's box makes room for the run and takes it back afterwards.
    const int beside = control<QLineEdit>(view, "txtEnergy").width();

    // A view opened in the middle of the run has it all.
    BigViewWindow& later = open();
    EXPECT_EQ(control<RunPowerGraph>(later, "picRunGraph").points(), graph.points());
    EXPECT_EQ(shown(later, "txtCount"), "27");

    record.finish();
    EXPECT_FALSE(graph.isVisible());
    EXPECT_FALSE(count.isVisible());
    EXPECT_GT(control<QLineEdit>(view, "txtEnergy").width(), beside);

    // A new start that is cancelled is no run either; a reversed current goes below zero.
    record.clear();
    record.start(QStringLiteral("5"), 5, QDateTime::currentDateTime());
    record.append({12.0, -250.0, -3.0f});
    EXPECT_EQ(graph.points(), std::vector<QPointF>({{1, -3}}));
    EXPECT_EQ(graph.powerMinimum(), -5);
    // Clearing a started run hides its graph just as finishing does.
    record.clear();
    EXPECT_FALSE(graph.isVisible());
}

TEST_F(BigViewTest, TheThemeSwitchesInTheWindowAndIsRemembered)
{
    BigViewWindow& view = open();
    auto& theme = control<QPushButton>(view, "cmdTheme");
    EXPECT_EQ(handler(view).theme(), BigViewTheme::Light);
    // Light is the default theme, with the window in yellow 255, 255, 0.
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(255, 255, 0)) << "the program's yellow";
    EXPECT_EQ(theme.text(), QStringLiteral("暗くする"));
    const QColor lightDigits = control<QLineEdit>(view, "txtValue1").palette().color(QPalette::Text);

    theme.click();
    EXPECT_EQ(handler(view).theme(), BigViewTheme::Dark);
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_NE(control<QLineEdit>(view, "txtValue1").palette().color(QPalette::Text), lightDigits);
    EXPECT_EQ(theme.text(), QStringLiteral("明るくする"));
    // The choice is stored under bigView/theme as "dark" or "light", and the next view opens with
    // it.
    EXPECT_EQ(QSettings(options.settingsFile, QSettings::IniFormat).value("bigView/theme"), "dark");

    BigViewWindow& again = open();
    EXPECT_EQ(handler(again).theme(), BigViewTheme::Dark);
    EXPECT_EQ(again.palette().color(QPalette::Window), QColor(0, 0, 0));
    control<QPushButton>(again, "cmdTheme").click();
    EXPECT_EQ(QSettings(options.settingsFile, QSettings::IniFormat).value("bigView/theme"), "light");
}

TEST_F(BigViewTest, EscF11AndItsButtonCloseIt)
{
    // Each way of closing is tried on a new view.
    const std::function<void(BigViewWindow&)> closings[] = {
        [](BigViewWindow& v) { QTest::keyClick(&v, Qt::Key_Escape); },
        [](BigViewWindow& v) { QTest::keyClick(&v, Qt::Key_F11); },
        [](BigViewWindow& v) { control<QPushButton>(v, "cmdClose").click(); },
    };
    for (const auto& close : closings) {
        QPointer<BigViewWindow> view = &open();
        // The view must be the active window for the key clicks to reach it.
        QApplication::setActiveWindow(view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        BigViewHandler* attached = &handler(*view);
        ASSERT_TRUE(readings.isAttached(*attached));
        close(*view);
        // The closed view is deleted only once its deferred delete is processed.
        discardClosedWindows();
        EXPECT_TRUE(view.isNull());
        // Closing detaches the view's handler from the fan-out, while main keeps receiving
        // readings.
        EXPECT_FALSE(readings.isAttached(*attached)) << "no readings go to a closed view";
        // The readings go on to the main window.
        readings.showPower(QStringLiteral("4"));
        EXPECT_EQ(main.power, "4");
    }
}

// What a screen reader says for a control: its accessible name.
QString spoken(QWidget& control)
{
    // The accessible interface's Name text is what a screen reader reads for the control.
    return QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Name);
}

// The values announced, with the platform's accessibility on as while a screen reader runs.
class AnnouncedValues
{
public:
    // Activating the platform's accessibility makes Qt send update events. The static instance_
    // lets the plain-function handler reach this object, so only one may exist at a time. The
    // destructor removes the handler and deactivates accessibility again.
    AnnouncedValues()
    {
        platform()->setActive(true);
        instance_ = this;
        QAccessible::installUpdateHandler(&AnnouncedValues::record);
    }
    ~AnnouncedValues()
    {
        QAccessible::installUpdateHandler(nullptr);
        instance_ = nullptr;
        platform()->setActive(false);
    }
    QStringList of(QObject* object) const { return values_.value(object); }

private:
    static QPlatformAccessibility* platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    // Only ValueChanged events are kept, appended per object in the order they arrive.
    static void record(QAccessibleEvent* event)
    {
        if (instance_ != nullptr && event->type() == QAccessible::ValueChanged)
            instance_->values_[event->object()]
                << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    }
    static inline AnnouncedValues* instance_ = nullptr;
    QHash<QObject*, QStringList> values_;
};

TEST_F(BigViewTest, ScreenReadersHearEveryValueByNameAndItsChanges)
{
    BigViewWindow& view = open();
    EXPECT_EQ(spoken(view), QStringLiteral("測定値の大きな表示"));
    EXPECT_EQ(spoken(control<QLineEdit>(view, "txtPower")), QStringLiteral("電力の大きな表示"));
    std::set<QString> names;
    // Every named control, skipping Qt's own qt_ internals, must say in Japanese what it is, with
    // a description no other control shares. Controls read as shown must speak their text
    // property.
    for (QWidget* child : view.findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_TRUE(test::saysInJapaneseWhatItIs(*child));
        EXPECT_TRUE(names.insert(test::whatItIs(*child)).second) << "each says what it is";
        if (test::readAsShown(*child)) {
            EXPECT_EQ(spoken(*child), child->property("text").toString());
        }
    }
    // 23 distinct descriptions, one per named control.
    EXPECT_EQ(names.size(), 23u);

    ASSERT_NE(QGuiApplicationPrivate::platformIntegration()->accessibility(), nullptr);
    // Created after the name checks, so it records only the announcements that follow; each value
    // change is announced once, in order.
    AnnouncedValues announced;
    readings.showPower(QStringLiteral("3"));
    readings.showPower(QStringLiteral("3.5"));
    reading(Meter::One, QStringLiteral("12"), "DCV");
    EXPECT_EQ(announced.of(&control<QLineEdit>(view, "txtPower")), QStringList({"3", "3.5"}));
    EXPECT_EQ(announced.of(&control<QLineEdit>(view, "txtValue1")), QStringList({"12"}));
}

} // namespace
} // namespace pelmora
