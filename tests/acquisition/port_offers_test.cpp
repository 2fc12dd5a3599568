// The port button with a meter finder: the prompts offer the ports where meters stream, and
// numbers above 15 open ports that exist.
#include "acquisition/line_settings.h"
#include "acquisition/port_setup_flow.h"
#include "fake_comm_control.h"
#include "pty_fixture.h"
#include "scripted_dialogs.h"
#include "serial/comm_control_factory.h"

#include <functional>
#include <set>

namespace pelmora::test {
namespace {

// Texts compared verbatim with the boxes the flow shows. NoneFound is the second prompt line when
// the search finds nothing; BothOpened and BothOnVoltage make up the closing message.
const QString Prompt = QStringLiteral("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)");
const QString RangeMessage = QStringLiteral("1～15のﾎﾟｰﾄ番号を入力してください。");
const QString NoneFound = QStringLiteral(
    "メーターが見つかりません。ケーブルとテスターの電源、PCボタンを確かめてください。");
const QString BothOpened =
    QStringLiteral("2つの通信ポートが開きました。テスターを操作して電圧、電流に設定してください。");
const QString BothOnVoltage =
    QStringLiteral("2台とも電圧になっています。片方を電流に切り替えてください。");

// A finding for a port where a meter answered, with a COMn path, an optional name and an empty
// detail.
PortFinding meterOn(int number, std::string function, std::string name = {})
{
    return {{number, "COM" + std::to_string(number), std::move(name)},
            ProbeOutcome::Meter,
            std::move(function),
            {}};
}

PortFinding nothingOn(int number)
{
    return {{number, "COM" + std::to_string(number), {}}, ProbeOutcome::NoMeter, {}, {}};
}

// Returns the canned findings exactly as given, without sorting. It counts searches, records the
// held numbers it was asked to skip, and can run a hook in the middle of a search.
class FakeFinder : public MeterFinder
{
public:
    std::vector<PortFinding> find(const std::vector<int>& held) override
    {
        ++searches;
        heldAsked = held;
        if (whileSearching)
            whileSearching();
        return findings;
    }
    // Existence is answered only from the existing set, whatever the findings hold.
    bool portExists(int number) override { return existing.count(number) != 0; }

    std::vector<PortFinding> findings;
    std::set<int> existing;
    std::function<void()> whileSearching;
    std::vector<int> heldAsked;
    int searches = 0;
};

class PortOffersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meter1.setPortOpen(false);
        meter2.setPortOpen(false);
    }

    // Keeps only the input boxes, in the order they were shown.
    std::vector<ShownBox> inputs() const
    {
        std::vector<ShownBox> out;
        for (const ShownBox& b : dialogs.shown())
            if (b.kind == ShownBox::Kind::Input)
                out.push_back(b);
        return out;
    }
    QString lastMessage() const
    {
        // The text of the last box shown, or an empty string if no box was shown.
        return dialogs.shown().empty() ? QString() : dialogs.shown().back().text;
    }

    FakeCommControl meter1;
    FakeCommControl meter2;
    FakeFinder finder;
    EnterPresser dialogs;
};

TEST_F(PortOffersTest, PromptsOfferTheMetersFoundAndSayWhere)
{
    struct Case
    {
        const char* what;
        std::vector<PortFinding> findings;
        QString secondLine;
        QString offer1, offer2;
    };
    // The second line names each port where a meter was found, adding the name in parentheses only
    // when it has one. The defaults offer the two lowest such port numbers.
    const Case cases[] = {
        {"two meters",
         {nothingOn(1), meterOn(5, "DCV", "USB Serial Port"), meterOn(7, "DmA", "USB Serial Port")},
         QStringLiteral(
             "メーターが見つかったポート: COM5 (USB Serial Port), COM7 (USB Serial Port)"),
         QStringLiteral("5"),
         QStringLiteral("7")},
        {"three, one without a name",
         {meterOn(12, "DmA"), meterOn(3, "DCV", "FT232R USB UART"), meterOn(20, "OHM")},
         QStringLiteral("メーターが見つかったポート: COM3 (FT232R USB UART), COM12, COM20"),
         QStringLiteral("3"),
         QStringLiteral("12")},
        {"one meter",
         {meterOn(4, "DCV")},
         QStringLiteral("メーターが見つかったポート: COM4"),
         QStringLiteral("4"),
         QString()},
        {"none", {nothingOn(1), nothingOn(2)}, NoneFound, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meter1.setPortOpen(false);
        meter2.setPortOpen(false);
        dialogs.clear();
        finder.findings = c.findings;
        // Sorted by number to match the lowest-first order probeMeters gives, so the three-meter
        // case offers 3 and 12 although 12 is listed first.
        std::sort(finder.findings.begin(), finder.findings.end(),
                  [](const PortFinding& a, const PortFinding& b) {
                      return a.port.number < b.port.number;
                  });
        // Port 20 must exist for it to be listed, since it lies above 15.
        finder.existing = {20};
        PortSetupFlow(meter1, meter2, dialogs, &finder).run();
        const std::vector<ShownBox> asked = inputs();
        ASSERT_EQ(asked.size(), 2U);
        for (const ShownBox& box : asked)
            EXPECT_EQ(box.text, Prompt + QStringLiteral("\n") + c.secondLine);
        EXPECT_EQ(asked[0].defaultText, c.offer1);
        EXPECT_EQ(asked[1].defaultText, c.offer2);
        // Enter on an empty entry is the range message, as before.
        EXPECT_EQ(meter1.portOpen(), !c.offer1.isEmpty());
        EXPECT_EQ(meter2.portOpen(), !c.offer2.isEmpty());
        if (!c.offer2.isEmpty()) {
            EXPECT_EQ(meter1.commPort(), c.offer1.toInt());
            EXPECT_EQ(meter2.commPort(), c.offer2.toInt());
        }
    }
}

TEST_F(PortOffersTest, Port2IsOfferedWhatPort1WasNotGiven)
{
    finder.findings = {meterOn(3, "DCV"), meterOn(5, "DmA"), meterOn(9, "DCA")};

    // Port 1 is open at 5 already: it is not searched, and port 2 gets the lowest found.
    meter1.setCommPort(5);
    meter1.setPortOpen(true);
    PortSetupFlow(meter1, meter2, dialogs, &finder).run();
    EXPECT_EQ(finder.heldAsked, std::vector<int>{5});
    ASSERT_EQ(inputs().size(), 1U);
    EXPECT_EQ(inputs()[0].defaultText, QStringLiteral("3"));

    // The operator types another number for port 1: port 2 still does not get port 1's offer.
    meter1.setPortOpen(false);
    meter2.setPortOpen(false);
    dialogs.clear();
    ScriptedDialogs typed;
    // Port 1 was offered 3 and the operator typed 9 instead. Port 2 is then offered 5, not 3, and
    // its empty entry adds a range message as the third box.
    typed.answerInputs({QStringLiteral("9"), QStringLiteral("")});
    PortSetupFlow(meter1, meter2, typed, &finder).run();
    ASSERT_EQ(typed.shown().size(), 3U);
    EXPECT_EQ(typed.shown()[0].defaultText, QStringLiteral("3"));
    EXPECT_EQ(typed.shown()[1].defaultText, QStringLiteral("5"));
}

TEST_F(PortOffersTest, NumbersAbove15OpenOnlyPortsThatExist)
{
    // Only 17 and 255 exist above 15. The 15 case opens although 15 is not in the set, so the
    // existence check applies only above 15.
    finder.existing = {17, 255};
    struct Case
    {
        QString entry;
        int opens; // 0: the range message
    };
    const Case cases[] = {
        {QStringLiteral("17"), 17}, {QStringLiteral("16.6"), 17}, {QStringLiteral("255"), 255},
        {QStringLiteral("18"), 0},  {QStringLiteral("256"), 0},   {QStringLiteral("0"), 0},
        {QStringLiteral("15"), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        meter1.setPortOpen(false);
        ScriptedDialogs typed;
        typed.answerInputs({c.entry, std::nullopt});
        PortSetupFlow(meter1, meter2, typed, &finder).run();
        EXPECT_EQ(meter1.portOpen(), c.opens != 0);
        if (c.opens != 0) {
            EXPECT_EQ(meter1.commPort(), c.opens);
        } else {
            EXPECT_EQ(typed.shown()[1].text, RangeMessage);
        }
    }

    // Without a finder nothing above 15 exists.
    meter1.setPortOpen(false);
    ScriptedDialogs typed;
    typed.answerInputs({QStringLiteral("17"), std::nullopt});
    // Without a finder, the prompt has no second line and 17 is rejected like any number above 15.
    PortSetupFlow(meter1, meter2, typed).run();
    EXPECT_FALSE(meter1.portOpen());
    EXPECT_EQ(typed.shown()[0].text, Prompt);
    EXPECT_EQ(typed.shown()[1].text, RangeMessage);
}

TEST_F(PortOffersTest, TheClosingMessageSaysWhenBothMetersAreOnVoltage)
{
    struct Case
    {
        std::vector<PortFinding> findings;
        bool warned;
    };
    // ACV counts as voltage as well as DCV. One meter on DmA or DuA means no warning.
    const Case cases[] = {
        {{meterOn(3, "DCV"), meterOn(4, "DCV")}, true},
        {{meterOn(3, "DCV"), meterOn(4, "ACV")}, true},
        {{meterOn(3, "DCV"), meterOn(4, "DmA")}, false},
        {{meterOn(3, "DuA"), meterOn(4, "DCV")}, false},
    };
    for (const Case& c : cases) {
        meter1.setPortOpen(false);
        meter2.setPortOpen(false);
        dialogs.clear();
        finder.findings = c.findings;
        PortSetupFlow(meter1, meter2, dialogs, &finder).run();
        EXPECT_EQ(lastMessage(),
                  c.warned ? BothOpened + QStringLiteral("\n") + BothOnVoltage : BothOpened);
    }
}

TEST_F(PortOffersTest, AClickWhileTheSearchRunsDoesNothing)
{
    finder.findings = {meterOn(3, "DCV"), meterOn(4, "DmA")};
    PortSetupFlow flow(meter1, meter2, dialogs, &finder);
    // The hook calls run again from inside the search. That nested click must do nothing, so the
    // count stays at one search and two prompts, and both ports still open.
    finder.whileSearching = [&] { flow.run(); };
    flow.run();
    EXPECT_EQ(finder.searches, 1);
    EXPECT_EQ(inputs().size(), 2U);
    EXPECT_TRUE(meter1.portOpen());
    EXPECT_TRUE(meter2.portOpen());
}

} // namespace
} // namespace pelmora::test
