// Live readings end to end: frames written to the virtual meters' pseudo-terminals travel
// through the serial controls, the receive handlers and the registered component to the
// values, captions, power and energy of the main window.
#include "big_view/big_view_window.h"
#include "live_fixture.h"
#include "measurement/result_csv.h"
#include "measurement/result_picture.h"
#include "measurement/per_second_window.h"
#include "serial/serial_comm_control.h"
#include "text/number_text.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <csignal>
#include <memory>
#include <vector>

namespace pelmora::test {
namespace {

class LiveReadings : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        registerComponent();
    }
};

TEST_F(LiveReadings, VoltsTimesMilliamperesGivePowerAndOneTickOfEnergy)
{
    startProgram();
    EXPECT_FALSE(internals(*controller).energyTimer().isTicking());

    reading(1, "DCV", 12, QStringLiteral("12"));
    reading(2, "DmA", 250, QStringLiteral("250"));

    EXPECT_EQ(captions(1), captionsOf(Volts, "V", Volts + " [V]"));
    EXPECT_EQ(captions(2), captionsOf(Amps, "mA", Amps + " [mA]"));
    EXPECT_EQ(internals(*controller).state().reading(Meter::One).functionCode, "DCV");
    EXPECT_EQ(internals(*controller).state().reading(Meter::Two).readingText, "DmA, 2.500E+2\r\n");
    EXPECT_EQ(ui().txtPower->text(), "3");
    EXPECT_FLOAT_EQ(internals(*controller).live().power().power(), 3.0F);
    EXPECT_TRUE(internals(*controller).energyTimer().isTicking());
    EXPECT_EQ(internals(*controller).energyTimer().interval(), 1000);
    EXPECT_EQ(ui().txtPowerToday->text(), "");

    internals(*controller).live().energyTick();
    EXPECT_DOUBLE_EQ(internals(*controller).live().power().energyTotal(), 3.0);
    EXPECT_EQ(ui().txtPowerToday->text(), "8.33333333333333E-07");
}

TEST_F(LiveReadings, PowerNeedsOneMeterOnVoltageAndTheOtherOnCurrent)
{
    struct Case
    {
        const char* function1;
        double value1;
        QString shown1;
        const char* function2;
        double value2;
        QString shown2;
        QString power; // empty: no power step passed
    };
    const Case cases[] = {
        {"DmA", 250, "250", "DCV", 12, "12", "3"},
        {"DCV", 10, "10", "DuA", 500, "500", "0.005"},
        {"DuA", -500, "-500", "DCV", 10, "10", "-0.005"},
        {"DCA", 1.5, "1.5", "DCV", 2, "2", "3"},
        {"DCV", 12, "12", "DCV", 5, "5", ""},
        {"DmA", 250, "250", "DmA", 100, "100", ""},
        {"OHM", 1000, "1000", "DCV", 5, "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function1) + " x " + c.function2);
        startProgram();
        reading(1, c.function1, c.value1, c.shown1);
        reading(2, c.function2, c.value2, c.shown2);
        EXPECT_EQ(ui().txtPower->text(), c.power);
        EXPECT_EQ(internals(*controller).energyTimer().isTicking(), !c.power.isEmpty());
        if (!c.power.isEmpty()) {
            internals(*controller).live().energyTick();
            EXPECT_EQ(ui().txtPowerToday->text(),
                      QString::fromStdString(generalText(c.power.toDouble() / 3600 / 1000)));
        }
    }
}

TEST_F(LiveReadings, ACodeOutsideTheTableChangesTheValueButNoCaption)
{
    startProgram();
    reading(1, "DCV", 12, "12");
    reading(2, "DmA", 250, "250");
    ASSERT_EQ(ui().txtPower->text(), "3");

    // Meter 2 turned to alternating milliamperes: its captions still say direct current, and
    // the power step still runs, judging by them; no scaling goes with the new code.
    reading(2, "AmA", 300, "300");
    EXPECT_EQ(internals(*controller).state().reading(Meter::Two).functionCode, "AmA");
    EXPECT_EQ(captions(2), captionsOf(Amps, "mA", Amps + " [mA]"));
    EXPECT_EQ(ui().txtPower->text(), "3600");

    // Meter 1's readings never run the power step: it follows with meter 2's next frame.
    reading(1, "ACV", 7, "7");
    EXPECT_EQ(internals(*controller).state().reading(Meter::One).functionCode, "ACV");
    EXPECT_EQ(captions(1), captionsOf(Volts, "V", Volts + " [V]"));
    EXPECT_EQ(ui().txtPower->text(), "3600");
    reading(2, "AmA", 200, "200");
    EXPECT_EQ(ui().txtPower->text(), "1400");
}

// A run measured after an out-of-table code names its meters as the screen does, in the
// per-second window, the result file and the picture alike.
TEST_F(LiveReadings, ScreenFileAndPictureAgreeOnCaptionsAfterACodeOutsideTheTable)
{
    startProgram();
    reading(1, "DCV", 12, "12");
    reading(2, "DmA", 250, "250");
    reading(1, "ACV", 7, "7");
    ASSERT_EQ(ui().SSTab1->tabText(0), Volts);

    dialogs.answerInputs({QStringLiteral("1")});
    ui().cmdMeasure->click();
    internals(*controller).timedRun().tick();
    const RunRecord& record = internals(*controller).record();
    ASSERT_TRUE(record.isFinished());

    const QString volts = Volts + " [V]";
    const QString amps = Amps + " [mA]";
    EXPECT_EQ(resultCsvLines(QDate(2026, 12, 14), record).value(5),
              QStringLiteral("時\u3000間 [s],電\u3000力 [W],") + volts + "," + amps);
    const ResultPictureData picture = resultPictureData(record);
    EXPECT_EQ(picture.graphs[0].tabName, ui().SSTab1->tabText(0));
    EXPECT_EQ(picture.graphs[1].tabName, ui().SSTab1->tabText(1));
    EXPECT_EQ(picture.graphs[0].yCaption, ui().lblGraph1YLabel->text());
    EXPECT_EQ(picture.graphs[3].xCaption, volts);
    PerSecondWindow& second = internals(*controller).perSecondWindow().use();
    EXPECT_EQ(second.meter1ColumnName().text(), volts);
    EXPECT_EQ(second.meter2ColumnName().text(), amps);

    // Once the run is over, a meter turned to another function renames the screen, not the run.
    reading(2, "DCV", 1, "1");
    EXPECT_EQ(ui().SSTab1->tabText(1), Volts);
    EXPECT_EQ(second.meter2ColumnName().text(), amps);
    EXPECT_EQ(resultCsvLines(QDate(2026, 12, 14), record).value(5).section(',', 3), amps);
}

TEST_F(LiveReadings, AMeterChangingFunctionChangesAllItsCaptionsAtOnce)
{
    startProgram();
    reading(1, "DCV", 1.5, "1.5");
    reading(1, "CAP", 470, "470");
    EXPECT_EQ(captions(1), captionsOf("電気容量", "nF", "電気容量 [nF]"));
    reading(1, "OHM", 1234, "1234");
    EXPECT_EQ(captions(1), captionsOf("抵\u3000抗", "\u03A9", "抵\u3000抗 [\u03A9]"));
    reading(1, "DmA", 12.5, "12.5");
    EXPECT_EQ(captions(1), captionsOf(Amps, "mA", Amps + " [mA]"));
    // Meter 2 has shown nothing yet.
    EXPECT_EQ(captions(2),
              QStringList({"", "", "No Data", "No Data", "No Data", "No Data", "No Data", ""}));
    EXPECT_EQ(ui().txtValue2->text(), "");
}

TEST_F(LiveReadings, AFrameNotStartingWithItsFirstByteResynchronisesThePort)
{
    // 32 is how the second byte of a frame can begin: not a frame start.
    const QByteArray five = meterFrame("DCV", 5);
    for (const int firstByte : {15, 32, 33}) {
        SCOPED_TRACE(firstByte);
        startProgram();
        reading(1, "DCV", 1, "1");
        QStringList shown;
        QObject::connect(ui().txtValue1, &QLineEdit::textChanged,
                         [&](const QString& text) { shown.append(text); });
        auto& comm = static_cast<SerialCommControl&>(internals(*controller).port(Meter::One));

        send(*meter1, QByteArray(1, static_cast<char>(firstByte)) + five.mid(1));
        ASSERT_TRUE(waitFor([&] { return comm.rThreshold() == 1; }));
        // The next bytes are dropped unexamined, a whole good frame included.
        send(*meter1, meterFrame("DCV", 7));
        ASSERT_TRUE(waitFor([&] { return comm.rThreshold() == 14; }));
        settle(100);
        send(*meter1, meterFrame("DCV", 9));
        ASSERT_TRUE(waitFor([&] { return ui().txtValue1->text() == "9"; }));
        EXPECT_EQ(shown, QStringList({"9"}));
        EXPECT_EQ(internals(*controller).live().receiveHandler(Meter::One).droppedFrames(), 0);
    }
}

TEST_F(LiveReadings, ABurstOfFramesIsShownFrameByFrameAndItsRestWaitsForMore)
{
    startProgram();
    QStringList shown;
    QObject::connect(ui().txtValue1, &QLineEdit::textChanged,
                     [&](const QString& text) { shown.append(text); });
    const QByteArray four = meterFrame("DCV", 4);
    send(*meter1,
         meterFrame("DCV", 1) + meterFrame("DCV", 2) + meterFrame("DCV", 3) + four.left(7));
    ASSERT_TRUE(waitFor([&] { return ui().txtValue1->text() == "3"; }));
    settle(100);
    EXPECT_EQ(shown, QStringList({"1", "2", "3"}));

    send(*meter1, four.mid(7));
    ASSERT_TRUE(waitFor([&] { return ui().txtValue1->text() == "4"; }));
    EXPECT_EQ(shown, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(static_cast<SerialCommControl&>(internals(*controller).port(Meter::One)).rThreshold(), 14);
}

TEST_F(LiveReadings, TheEnergyTimerTicksEverySecondWhileMeter2KeepsSending)
{
    startProgram();
    reading(1, "DCV", 12, "12");
    QSignalSpy ticks(&internals(*controller).energyTimer(), &IntervalTimer::tick);
    // Every frame of meter 2 sets Timer2's period again; ten frames a second must not keep
    // pushing its tick away. Meter 1 goes on sending too, or it would fall silent.
    const QByteArray voltage = meterFrame("DCV", 12);
    const QByteArray current = meterFrame("DmA", 250);
    QElapsedTimer clock;
    clock.start();
    while (ticks.count() < 2 && clock.elapsed() < 5000) {
        send(*meter1, voltage);
        send(*meter2, current);
        settle(100);
    }
    ASSERT_EQ(ticks.count(), 2);
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_EQ(ui().txtPower->text(), "3");
    EXPECT_DOUBLE_EQ(internals(*controller).live().power().energyTotal(), 6.0);
    EXPECT_EQ(ui().txtPowerToday->text(), QString::fromStdString(generalText(6.0 / 3600 / 1000)));
}

// Meters as meter-sim processes streaming on their own, one of which falls silent (stopped
// with SIGSTOP) while its port stays open.
class SilentMeter : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        registerComponent();
        // The fixture's own ports make way for meter-sim's.
        meter1.reset();
        meter2.reset();
        startMeter(1, "DCV", "12");
        startMeter(2, "DmA", "250");
    }

    void TearDown() override
    {
        for (auto& sim : sims) {
            ::kill(static_cast<pid_t>(sim->processId()), SIGCONT);
            sim->terminate();
            sim->waitForFinished(5000);
        }
        LiveFixture::TearDown();
    }

    void startMeter(int port, const char* function, const char* value)
    {
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(METER_SIM_PATH),
                   {QStringLiteral("--port-dir"), portDir(), QStringLiteral("--meter"),
                    QString::number(port), QStringLiteral("--function"),
                    QString::fromUtf8(function), QStringLiteral("--constant"),
                    QString::fromUtf8(value), QStringLiteral("--interval"), QStringLiteral("100")});
        ASSERT_TRUE(sim->waitForStarted(5000));
        const QString link = portDir() + QStringLiteral("/COM%1").arg(port);
        ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); }));
        sims.push_back(std::move(sim));
    }

    void signal(int meter, int sig)
    {
        ::kill(static_cast<pid_t>(sims[meter - 1]->processId()), sig);
    }

    std::vector<std::unique_ptr<QProcess>> sims;
};

TEST_F(SilentMeter, ItsValueIsGreyedAndThePowerStopsUntilItSendsAgain)
{
    startProgram();
    ASSERT_TRUE(waitFor([&] { return ui().txtPower->text() == "3"; }));
    const QColor normal = ui().txtValue1->palette().color(QPalette::Text);
    dialogs.answerInputs({QStringLiteral("30")});
    ui().cmdMeasure->click();
    ASSERT_TRUE(internals(*controller).runTimer().isTicking());

    QElapsedTimer silent;
    signal(1, SIGSTOP);
    silent.start();
    ASSERT_TRUE(waitFor([&] { return !ui().txtValue1->toolTip().isEmpty(); }));
    EXPECT_GE(silent.elapsed(), 1900);
    EXPECT_EQ(ui().txtValue1->toolTip(), QStringLiteral("最後の値は 2 秒前に受信しました。"));
    // Its last reading is not shown as if it stood for now; its captions stay.
    EXPECT_EQ(ui().txtValue1->text(), "---");
    EXPECT_EQ(ui().lblData1->text(), Volts);
    EXPECT_NE(ui().txtValue1->palette().color(QPalette::Text), normal);
    EXPECT_EQ(ui().txtPower->text(), "");
    const double energy = internals(*controller).live().power().energyTotal();

    // A second of meter 2's readings, a tick of Timer2 and one of the run: still no power.
    settle(1100);
    EXPECT_EQ(ui().txtPower->text(), "");
    EXPECT_EQ(internals(*controller).live().power().power(), 0.0F);
    EXPECT_DOUBLE_EQ(internals(*controller).live().power().energyTotal(), energy);
    const RunRecord& record = internals(*controller).timedRun().record();
    ASSERT_GT(record.tickCount(), 0);
    const RunSample& latest = record.samples().back();
    // The run's tick has no value for the silent meter, rather than its last one.
    EXPECT_EQ(latest.powerText, "0");
    EXPECT_EQ(latest.meter1Text, "");
    EXPECT_FALSE(latest.values.meter1.has_value());
    EXPECT_EQ(latest.meter2Text, "250");
    EXPECT_EQ(ui().txtValue2->palette().color(QPalette::Text), normal);
    EXPECT_EQ(ui().txtValue2->toolTip(), "");

    signal(1, SIGCONT);
    ASSERT_TRUE(waitFor([&] { return ui().txtPower->text() == "3"; }));
    EXPECT_EQ(ui().txtValue1->text(), "12");
    EXPECT_EQ(ui().txtValue1->toolTip(), "");
    EXPECT_EQ(ui().txtValue1->palette().color(QPalette::Text), normal);
    EXPECT_GT(internals(*controller).live().power().power(), 0.0F);
}

// The big view on real meters: it shows the main window's texts, and a meter that falls silent
// shows its dashes there, never its last number, until it sends again.
TEST_F(SilentMeter, TheBigViewShowsTheDashesOfASilentMeterAsTheMainWindowDoes)
{
    startProgram();
    ui().cmdBigView->click();
    BigViewWindow* view = internals(*controller).bigView().existing();
    ASSERT_NE(view, nullptr);
    auto* value = view->findChild<QLineEdit*>(QStringLiteral("txtValue1"));
    auto* power = view->findChild<QLineEdit*>(QStringLiteral("txtPower"));
    ASSERT_TRUE(waitFor([&] { return value->text() == "12" && power->text() == "3"; }));
    QStringList shown;
    QObject::connect(value, &QLineEdit::textChanged, value,
                     [&](const QString& text) { shown << text; });

    signal(1, SIGSTOP);
    ASSERT_TRUE(waitFor([&] { return ui().txtValue1->text() == "---"; }));
    EXPECT_EQ(value->text(), "---") << "at once, with the main window";
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblSilent1"))->text(),
              QStringLiteral("2 秒前から受信なし"));
    ASSERT_TRUE(waitFor([&] { return power->text().isEmpty(); }));
    EXPECT_EQ(ui().txtPower->text(), "");

    signal(1, SIGCONT);
    ASSERT_TRUE(waitFor([&] { return value->text() == "12" && power->text() == "3"; }));
    EXPECT_EQ(shown, QStringList({"---", "12"}));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblSilent1"))->text(), "");
}

// A 20-second run with meter 2's cable pulled from its 4th to its 12th second: longer than the
// port's reopen window, so the loss is reported, and the meter is taken back when its port
// appears again, without the port button.
TEST_F(SilentMeter, AMeterPluggedBackLateIsTakenBackAndTheRunKeepsItsGapEmpty)
{
    startProgram();
    ASSERT_TRUE(waitFor([&] { return ui().txtPower->text() == "3"; }));
    dialogs.clear();
    dialogs.answerInputs({QStringLiteral("20")});
    ui().cmdMeasure->click();
    const RunRecord& record = internals(*controller).timedRun().record();
    ASSERT_TRUE(internals(*controller).runTimer().isTicking());

    QString shownWhileAway;
    QString captionWhileAway;
    QTimer::singleShot(4000, [&] {
        sims[1]->terminate();
        sims[1]->waitForFinished(5000);
    });
    QTimer::singleShot(10000, [&] {
        shownWhileAway = ui().txtValue2->text();
        captionWhileAway = ui().lblData2->text();
    });
    QTimer::singleShot(12000, [&] {
        auto away = std::move(sims[1]);
        sims.pop_back();
        startMeter(2, "DmA", "250");
    });
    ASSERT_TRUE(waitFor([&] { return record.isFinished(); }, 30000));

    EXPECT_EQ(record.tickCount(), 20);
    EXPECT_EQ(shownWhileAway, "---");
    EXPECT_EQ(captionWhileAway, Amps);
    EXPECT_EQ(ui().txtValue2->text(), "250");
    EXPECT_TRUE(internals(*controller).port(Meter::Two).portOpen());
    // One warning for the loss; the meter came back without a prompt or another box.
    ASSERT_EQ(dialogs.shown().size(), 2U);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownBox::Kind::Input);
    EXPECT_EQ(dialogs.shown()[1].kind, ShownBox::Kind::Message);
    EXPECT_TRUE(dialogs.shown()[1].text.contains(QStringLiteral("通信ポート2")));

    // Meter 2's column: measured, then empty while it was away, then measured again; never a
    // stale 250 inside the gap. The file says the same.
    QString pattern;
    for (const RunSample& sample : record.samples()) {
        EXPECT_EQ(sample.meter1Text, "12");
        const QChar c = sample.meter2Text.isEmpty() ? QLatin1Char('-') : QLatin1Char('m');
        if (pattern.isEmpty() || pattern.back() != c)
            pattern += c;
        if (sample.meter2Text.isEmpty())
            EXPECT_EQ(sample.powerText, "0");
        else
            EXPECT_EQ(sample.meter2Text, "250");
    }
    EXPECT_EQ(pattern, "m-m");
    const QStringList lines = resultCsvLines(QDate(2026, 12, 14), record);
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^\\d+,0,12,$"))).size() >= 4)
        << lines.join(QLatin1Char('\n')).toStdString();
}

class UnregisteredComponent : public LiveFixture
{
};

TEST_F(UnregisteredComponent, EveryFrameIsDroppedAndTheValueSaysWhy)
{
    startProgram();
    send(*meter1, meterFrame("DCV", 12));
    ASSERT_TRUE(waitFor([&] { return !ui().txtValue1->toolTip().isEmpty(); }));
    const QString tip = ui().txtValue1->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("受信できなかったフレーム: 1 (")))
        << tip.toStdString();
    EXPECT_EQ(tip,
              QStringLiteral("受信できなかったフレーム: 1 (部品「Quorvel.FtClass1」が登録されて"
                             "いません(エラー 0x80070002))"));

    send(*meter2, meterFrame("DmA", 250));
    ASSERT_TRUE(waitFor([&] { return !ui().txtValue2->toolTip().isEmpty(); }));
    EXPECT_EQ(internals(*controller).live().receiveHandler(Meter::Two).droppedFrames(), 1);
    // Nothing of the frames reached the screen or the power.
    EXPECT_EQ(ui().txtValue1->text(), "");
    EXPECT_EQ(ui().lblData1->text(), "");
    EXPECT_EQ(ui().SSTab1->tabText(0), "No Data");
    EXPECT_EQ(ui().txtPower->text(), "");
    EXPECT_FALSE(internals(*controller).energyTimer().isTicking());
    EXPECT_FALSE(internals(*controller).perSecondWindow().exists());
    EXPECT_EQ(internals(*controller).state().reading(Meter::One).readingText, "");

    // Registered now: the next frame gets through.
    registerComponent();
    reading(1, "DCV", 12, "12");
    EXPECT_EQ(ui().lblData1->text(), Volts);
}

} // namespace
} // namespace pelmora::test
