// The port button on virtual meter ports, with scripted boxes.
#include "acquisition/line_settings.h"
#include "acquisition/port_setup_flow.h"
#include "fake_comm_control.h"
#include "pty_fixture.h"
#include "scripted_dialogs.h"
#include "serial/serial_comm_control.h"

#include <QSignalSpy>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;

// A lost meter is given up after a fifth of the program's window.
constexpr ReopenTiming kQuickReopen{600ms, 50ms};

// Texts and titles compared verbatim. Title is used for the messages about both ports, and Title1
// and Title2 for each port's own turn.
const QString Prompt = QStringLiteral("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)");
const QString RangeMessage = QStringLiteral("1～15のﾎﾟｰﾄ番号を入力してください。");
const QString Title = QStringLiteral("通信ポートの設定");
const QString Title1 = QStringLiteral("通信ポート1の設定");
const QString Title2 = QStringLiteral("通信ポート2の設定");
const QString BothOpened =
    QStringLiteral("2つの通信ポートが開きました。テスターを操作して電圧、電流に設定してください。");

// What a box looked like, in a form that prints well when a comparison fails.
struct Box
{
    ShownBox::Kind kind;
    QString text;
    QString title;
    MessageIcon icon;

    // The comparison covers kind, text, title and icon only. The default text of input boxes is
    // checked separately in boxes().
    friend bool operator==(const Box&, const Box&) = default;
    // gtest calls PrintTo to show a Box when a comparison fails.
    friend void PrintTo(const Box& b, std::ostream* os)
    {
        *os << (b.kind == ShownBox::Kind::Input ? "input" : "message") << " ["
            << b.title.toStdString() << "] " << b.text.toStdString() << " icon "
            << static_cast<int>(b.icon);
    }
};

Box input(const QString& title)
{
    // Every input box shows the bare Prompt with no icon, because these tests give the flow no
    // finder.
    return {ShownBox::Kind::Input, Prompt, title, MessageIcon::None};
}

Box message(const QString& text, const QString& title, MessageIcon icon)
{
    return {ShownBox::Kind::Message, text, title, icon};
}

class PortSetupFlowTest : public PtyFixture
{
protected:
    void SetUp() override
    {
        PtyFixture::SetUp();
        // Virtual meters are plugged at ports 1, 2, 4 and 15, so meters_[1] is the meter on port
        // 2.
        for (int port : {1, 2, 4, 15})
            meters_.push_back(plug(port));
        // Both controls use the quick reopen timing, so the lost-meter test gives up on an
        // unplugged meter quickly.
        meter1_ = std::make_unique<SerialCommControl>(nullptr, kQuickReopen);
        meter2_ = std::make_unique<SerialCommControl>(nullptr, kQuickReopen);
        configureLineSettings(*meter1_);
        configureLineSettings(*meter2_);
    }

    // Without a finder, every prompt must come with an empty default, and this is checked on every
    // call.
    std::vector<Box> boxes() const
    {
        std::vector<Box> out;
        for (const ShownBox& b : dialogs_.shown()) {
            out.push_back({b.kind, b.text, b.title, b.icon});
            if (b.kind == ShownBox::Kind::Input) {
                EXPECT_EQ(b.defaultText, QString());
            }
        }
        return out;
    }

    void open(CommControl& c, int port)
    {
        ASSERT_TRUE(c.setCommPort(port).ok);
        ASSERT_TRUE(c.setPortOpen(true).ok);
    }

    // A COMn entry that names no device.
    QString danglingPort(int port)
    {
        // Creates a COMn link in the port directory that points at a path with no device. It
        // returns the warning text expected for that port, built from the port number and the link
        // path.
        const QString link = portDir() + QStringLiteral("/COM%1").arg(port);
        EXPECT_EQ(::symlink("/nonexistent/tty", link.toUtf8().constData()), 0);
        return QStringLiteral("COM%1 (%2 -> /nonexistent/tty): 装置が見つかりません。")
            .arg(port)
            .arg(link);
    }

    std::vector<std::unique_ptr<metersim::VirtualPort>> meters_;
    std::unique_ptr<CommControl> meter1_;
    std::unique_ptr<CommControl> meter2_;
    ScriptedDialogs dialogs_;
};

TEST_F(PortSetupFlowTest, EntriesForPort1)
{
    struct Case
    {
        // The cases show the rules for an entry. It must be a plain number with no full-width
        // digits, and surrounding spaces are allowed. It is rounded with ties to even (2.5 gives
        // 2, 3.5 and 4.5 give 4), and both the entry and the rounded value must lie between 1 and
        // 15.
        std::optional<QString> entry; // nullopt: cancelled
        int opensPort;                // 0: the range message, port left closed
    };
    const Case cases[] = {
        {QStringLiteral("1"), 1},
        {QStringLiteral("15"), 15},
        {QStringLiteral("0"), 0},
        {QStringLiteral("16"), 0},
        {QStringLiteral("-3"), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral(""), 0},
        {std::nullopt, 0},
        {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},
        {QStringLiteral("15.2"), 15},
        {QStringLiteral(" 4 "), 4},
        {QStringLiteral("１"), 0},
        // Numbers that pass 0 < n < 16 but round to 0 or 16 name no port either.
        {QStringLiteral("0.4"), 0},
        {QStringLiteral("0.5"), 0},
        {QStringLiteral("15.5"), 0},
        {QStringLiteral("15.9"), 0},
        {QStringLiteral("0.6"), 1},
        {QStringLiteral("4.5"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry->toStdString() : std::string("(cancel)"));
        // Each case starts with port 1 closed and set to COM1, so an opened port can only come
        // from the entry.
        meter1_->setPortOpen(false);
        meter1_->setCommPort(1);
        dialogs_.clear();
        // The nullopt answer cancels port 2's prompt, so every case ends with port 2's range
        // message.
        dialogs_.answerInputs({c.entry, std::nullopt});

        PortSetupFlow(*meter1_, *meter2_, dialogs_).run();

        std::vector<Box> expected{input(Title1)};
        // A rejected entry adds the range message right after port 1's prompt and before port 2 is
        // asked.
        if (c.opensPort == 0)
            expected.push_back(message(RangeMessage, Title1, MessageIcon::Error));
        expected.push_back(input(Title2));
        expected.push_back(message(RangeMessage, Title2, MessageIcon::Error));
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(meter1_->portOpen(), c.opensPort != 0);
        if (c.opensPort != 0) {
            EXPECT_EQ(meter1_->commPort(), c.opensPort);
        }
        EXPECT_FALSE(meter2_->portOpen());
    }
}

TEST_F(PortSetupFlowTest, BothPortsOpenEndsWithTheClosingMessage)
{
    dialogs_.answerInputs({QStringLiteral("1"), QStringLiteral("2")});
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    EXPECT_EQ(boxes(), (std::vector<Box>{input(Title1), input(Title2),
                                         message(BothOpened, Title, MessageIcon::Information)}));
    EXPECT_TRUE(meter1_->portOpen());
    EXPECT_TRUE(meter2_->portOpen());
    EXPECT_EQ(meter2_->commPort(), 2);
}

TEST_F(PortSetupFlowTest, AnOpenPort1IsReportedAndOnlyPort2IsAskedFor)
{
    open(*meter1_, 1);
    dialogs_.answerInputs({QStringLiteral("2")});
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    // An open port 1 is reported with an information box instead of being asked for.
    EXPECT_EQ(boxes(), (std::vector<Box>{message(QStringLiteral("通信ポート1は開いています。"),
                                                 Title1, MessageIcon::Information),
                                         input(Title2),
                                         message(BothOpened, Title, MessageIcon::Information)}));
}

TEST_F(PortSetupFlowTest, AnOpenPort2IsReportedAfterPort1sTurn)
{
    open(*meter2_, 2);
    dialogs_.answerInputs({QStringLiteral("0")});
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    // Port 1's turn comes first even when only port 2 is already open; port 2 is reported open
    // afterwards.
    EXPECT_EQ(boxes(),
              (std::vector<Box>{input(Title1), message(RangeMessage, Title1, MessageIcon::Error),
                                message(QStringLiteral("通信ポート2は開いています。"), Title2,
                                        MessageIcon::Information)}));
}

TEST_F(PortSetupFlowTest, BothPortsAlreadyOpenShowsOneMessageOnly)
{
    open(*meter1_, 1);
    open(*meter2_, 2);
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    EXPECT_EQ(boxes(),
              (std::vector<Box>{message(QStringLiteral("2つの通信ポートは既に開いています。"),
                                        Title, MessageIcon::Information)}));
}

TEST_F(PortSetupFlowTest, AFailedOpenIsReportedInItsOwnTurnAndBlocksTheClosingMessage)
{
    const QString noDevice = danglingPort(7);
    dialogs_.answerInputs({QStringLiteral("7"), QStringLiteral("2")});
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    // The failed open of port 1 is warned about in its own turn. Port 2 still opens, but no
    // closing message follows because port 1 is closed.
    EXPECT_EQ(boxes(),
              (std::vector<Box>{input(Title1), message(noDevice, Title1, MessageIcon::Warning),
                                input(Title2)}));
    EXPECT_FALSE(meter1_->portOpen());
    EXPECT_TRUE(meter2_->portOpen());
}

TEST_F(PortSetupFlowTest, TheNumberAlreadyOpenForMeter1FailsForMeter2)
{
    // Both ports are given 1. Meter 1 already holds that port, so meter 2's open fails with a
    // warning naming COM1.
    dialogs_.answerInputs({QStringLiteral("1"), QStringLiteral("1")});
    PortSetupFlow(*meter1_, *meter2_, dialogs_).run();
    const std::vector<Box> shown = boxes();
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_EQ(shown[2].title, Title2);
    EXPECT_EQ(shown[2].icon, MessageIcon::Warning);
    EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("COM1 ("))) << shown[2].text.toStdString();
    EXPECT_TRUE(shown[2].text.endsWith(QStringLiteral("): このプログラムが既に使用しています。")))
        << shown[2].text.toStdString();
    EXPECT_TRUE(meter1_->portOpen());
    EXPECT_FALSE(meter2_->portOpen());
}

// A control that refuses some numbers and finds no device behind others, as a control on
// another platform might.
class PickyControl : public FakeCommControl
{
public:
    // The fake is closed at construction, so an open only happens through the flow.
    PickyControl() { FakeCommControl::setPortOpen(false); }

    // A refused number leaves the previous port number in place and returns a failure instead.
    CommResult setCommPort(int port) override
    {
        if (refused.count(port) != 0)
            return CommResult::failure(QStringLiteral("COM%1: refused").arg(port));
        return FakeCommControl::setCommPort(port);
    }
    CommResult setPortOpen(bool open) override
    {
        // Opening fails when the current number, not the requested one, is in missing.
        if (open && missing.count(commPort()) != 0)
            return CommResult::failure(QStringLiteral("COM%1: missing").arg(commPort()));
        return FakeCommControl::setPortOpen(open);
    }

    std::set<int> refused;
    std::set<int> missing;
};

TEST(PortSetupFlow, ARefusedNumberStillOpensThePreviousOneAndTheLastFailureIsShown)
{
    PickyControl meter1, meter2;
    meter1.refused = {3};
    meter1.missing = {7};
    ScriptedDialogs dialogs;
    // Collects the text of every warning box, in the order shown.
    const auto warnings = [&dialogs] {
        std::vector<QString> out;
        for (const ShownBox& b : dialogs.shown())
            if (b.icon == MessageIcon::Warning)
                out.push_back(b.text);
        return out;
    };

    // Entering 3 is refused, but the port is still opened at its previous number, 1, and only the
    // refusal is warned about.
    dialogs.answerInputs({QStringLiteral("3"), std::nullopt});
    PortSetupFlow(meter1, meter2, dialogs).run();
    EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("COM3: refused")});
    EXPECT_TRUE(meter1.portOpen());
    EXPECT_EQ(meter1.commPort(), 1);

    // When the open fails as well, only that later failure is shown.
    meter1.setPortOpen(false);
    meter1.setCommPort(7);
    dialogs.clear();
    // Now the previous number is 7, which is missing. The refusal of 3 is followed by a failed
    // open at 7, and only the open's failure is shown.
    dialogs.answerInputs({QStringLiteral("3"), std::nullopt});
    PortSetupFlow(meter1, meter2, dialogs).run();
    EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("COM7: missing")});
    EXPECT_FALSE(meter1.portOpen());
}

TEST_F(PortSetupFlowTest, ALostMeterIsReportedOnceAndItsPortCanBeOpenedAgain)
{
    QObject context;
    PortSetupFlow flow(*meter1_, *meter2_, dialogs_);
    // Watching connections is what lets the flow report a meter lost while no run is in progress.
    flow.watchConnections(&context);
    dialogs_.answerInputs({QStringLiteral("1"), QStringLiteral("2")});
    flow.run();
    ASSERT_TRUE(meter2_->portOpen());
    dialogs_.clear();

    // Meter 2 is pulled, and stays away longer than the control looks for it.
    meters_[1]->unplug();
    // Waits for the first box, allowing the control's reopen window plus two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.shown().empty(); },
                                static_cast<int>(kQuickReopen.window.count()) + 2000));
    // After a further settle, still exactly one box must be there, so the loss is reported only
    // once.
    settle(300);
    ASSERT_EQ(dialogs_.shown().size(), 1U);
    const ShownBox& box = dialogs_.shown()[0];
    EXPECT_EQ(box.title, Title2);
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("通信ポート2のテスターとの接続が切れました。")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("COM2 ("))) << box.text.toStdString();
    EXPECT_TRUE(meter1_->portOpen());
    EXPECT_FALSE(meter2_->portOpen());

    // It comes back and the button opens it again.
    meters_[1] = plug(2);
    dialogs_.clear();
    dialogs_.answerInputs({QStringLiteral("2")});
    // The same flow object opens port 2 again, and port 1 is reported as still open.
    flow.run();
    EXPECT_EQ(boxes(), (std::vector<Box>{message(QStringLiteral("通信ポート1は開いています。"),
                                                 Title1, MessageIcon::Information),
                                         input(Title2),
                                         message(BothOpened, Title, MessageIcon::Information)}));
}

} // namespace
} // namespace pelmora::test
