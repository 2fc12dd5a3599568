// 「クラスに表示」: the window, turning sharing on and off, the address and its code, the port
// and the network, and the main window's button.
#include "accessible_texts.h"
#include "class_page/class_page_sharing.h"
#include "class_page/qr_code.h"
#include "class_page/qr_code_view.h"
#include "main_window/measure_controller.h"
#include "measurement/run_record.h"
#include "recording_comm_control.h"
#include "scripted_dialogs.h"
#include "web_socket_client.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

using namespace std::chrono_literals;

// Each choice holds an interface name, the label shown in the network box, and an address. Both
// addresses reach this machine.
const NetworkChoice kLoopback{QStringLiteral("lo"), QStringLiteral("ループバック (127.0.0.1)"),
                              QHostAddress(QStringLiteral("127.0.0.1"))};
const NetworkChoice kOther{QStringLiteral("lo2"), QStringLiteral("もう一つ (127.0.0.2)"),
                           QHostAddress(QStringLiteral("127.0.0.2"))};

class ClassPageSharingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A port of the test's own, so that sharing does not meet another program on 8080.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        firstPort = probe.serverPort();
        probe.close();
        // The temporary QSettings object writes the value when it is destroyed, before make() lets
        // sharing read it.
        QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("classPage/port"), firstPort);
        make();
    }

    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    QVariant setting(const char* key) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(QLatin1String(key));
    }

    // The networks and the clock are lambdas that read the fixture's members, so a test can change
    // networks or move now forward after construction. Calling make() again shows what the
    // settings file kept.
    void make()
    {
        ClassPageSharing::Options options;
        options.settingsFile = settingsFile();
        options.networks = [this] { return networks; };
        options.clock = [this] { return now; };
        sharing = std::make_unique<ClassPageSharing>(
            ClassSharingParts{record, [] { return nullptr; }, QStringLiteral("---"), dialogs, nullptr},
            options);
    }

    ClassPageWindow& window() { return sharing->window().use(); }

    QTemporaryDir dir;
    quint16 firstPort = 0;
    RunRecord record;
    test::ScriptedDialogs dialogs;
    std::vector<NetworkChoice> networks{kLoopback};
    // Starts at the clock's epoch and only moves when a test moves it.
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<ClassPageSharing> sharing;
};

TEST_F(ClassPageSharingTest, TheWindowShowsTheAddressItsCodeAndWhoIsWatching)
{
    EXPECT_FALSE(sharing->isSharing()) << "off until the teacher turns it on";
    sharing->open();
    ASSERT_TRUE(sharing->isSharing());
    const QString address = sharing->address();
    EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:%1/%2/").arg(firstPort).arg(sharing->accessCode()));

    ClassPageWindow& shown = window();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("クラスに表示"));
    EXPECT_EQ(shown.addressBox().text(), address);
    EXPECT_TRUE(shown.addressBox().isReadOnly());
    EXPECT_EQ(shown.addressBox().accessibleName(), QStringLiteral("アドレス"));
    EXPECT_EQ(shown.qrCode().text(), address);
    // 21 is the side of the smallest QR code.
    EXPECT_GE(shown.qrCode().code().size, 21);
    EXPECT_EQ(shown.stopButton().text(), QStringLiteral("共有をやめる"));
    EXPECT_TRUE(shown.networkBox().isHidden()) << "one network: nothing to choose";
    // Every control whose object name has one of the five prefixes must say in Japanese what it
    // is; other widgets are skipped.
    for (QWidget* control : shown.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        const bool named = name.startsWith(QStringLiteral("lbl")) || name.startsWith(QStringLiteral("txt")) ||
                           name.startsWith(QStringLiteral("cmd")) || name.startsWith(QStringLiteral("cbo")) ||
                           name.startsWith(QStringLiteral("pic"));
        if (named) {
            EXPECT_TRUE(test::saysInJapaneseWhatItIs(*control)) << name.toStdString();
        }
    }

    EXPECT_EQ(shown.viewersLabel().text(), QStringLiteral("見ている端末: 0 台"));
    test::WebSocketClient page;
    // The live address is the page's address with the scheme changed to ws: and "live" appended.
    page.open(QUrl(QString(address).replace(QStringLiteral("http:"), QStringLiteral("ws:")) + QStringLiteral("live")));
    // The viewers label follows the device count as a page joins and leaves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.viewersLabel().text() == QStringLiteral("見ている端末: 1 台"); }, 5000));
    page.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.viewersLabel().text() == QStringLiteral("見ている端末: 0 台"); }, 5000));

    // Closing the window leaves the class watching.
    shown.close();
    EXPECT_TRUE(sharing->isSharing());
}

TEST_F(ClassPageSharingTest, StoppingEndsEveryConnectionAndTheAddressLastsTenMinutes)
{
    sharing->open();
    const QString address = sharing->address();
    test::WebSocketClient page;
    bool ended = false;
    QObject::connect(&page, &test::WebSocketClient::disconnected, [&] { ended = true; });
    page.open(QUrl(QString(address).replace(QStringLiteral("http:"), QStringLiteral("ws:")) + QStringLiteral("live")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sharing->server().deviceCount() == 1; }, 5000));

    window().stopButton().click();
    EXPECT_FALSE(sharing->isSharing());
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 3000)) << "a page still connected";
    EXPECT_EQ(sharing->address(), QString());

    // Turned on again soon: the same address, so that the pages come back by themselves.
    now += 9min;
    sharing->open();
    EXPECT_EQ(sharing->address(), address);
    sharing->stop();
    // Much later: a new code shuts out whoever kept the old address.
    now += 11min;
    sharing->open();
    // The old code is the first segment of the old address's path.
    EXPECT_NE(sharing->accessCode(), QUrl(address).path().section(QLatin1Char('/'), 1, 1));
    EXPECT_EQ(sharing->server().port(), firstPort);
}

TEST_F(ClassPageSharingTest, TakesTheNextFreePortAndRemembersIt)
{
    QTcpServer other;
    // firstPort is taken, so sharing moves to a higher port and saves it as classPage/port.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, firstPort));
    sharing->open();
    ASSERT_TRUE(sharing->isSharing());
    EXPECT_GT(sharing->server().port(), firstPort);
    EXPECT_EQ(setting("classPage/port").toUInt(), sharing->server().port());

    // No free port at all: the teacher is told, and nothing is shared.
    const quint16 from = sharing->server().port();
    sharing->stop();
    std::vector<std::unique_ptr<QTcpServer>> taken;
    // Takes kPortsTried ports in a row, starting at the one sharing last used. start() fails, and
    // exactly one dialog is shown.
    for (int i = 0; i < ClassPageSharing::kPortsTried; ++i) {
        taken.push_back(std::make_unique<QTcpServer>());
        taken.back()->listen(QHostAddress::LocalHost, static_cast<quint16>(from + i));
    }
    EXPECT_FALSE(sharing->start());
    EXPECT_FALSE(sharing->isSharing());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("クラスに表示できません。")));
}

TEST_F(ClassPageSharingTest, AnotherNetworkMovesTheSharingThere)
{
    networks = {kLoopback, kOther};
    sharing->open();
    ClassPageWindow& shown = window();
    EXPECT_FALSE(shown.networkBox().isHidden());
    EXPECT_EQ(shown.networkBox().count(), 2);
    EXPECT_EQ(shown.networkBox().currentText(), kLoopback.label);
    const QString code = sharing->accessCode();

    shown.networkBox().setCurrentIndex(1);
    ASSERT_TRUE(sharing->isSharing());
    EXPECT_EQ(sharing->server().address(), kOther.address);
    EXPECT_EQ(sharing->accessCode(), code);
    EXPECT_EQ(shown.addressBox().text(), sharing->address());
    EXPECT_EQ(setting("classPage/network").toString(), kOther.interfaceName);

    // Remembered for the next start.
    sharing->stop();
    // A new sharing object reads the saved network and starts on 127.0.0.2.
    make();
    sharing->open();
    EXPECT_EQ(sharing->server().address(), kOther.address);
}

TEST(QrCode, HoldsTheAddress)
{
    const QrCode code = makeQrCode(QStringLiteral("http://192.168.100.200:8080/K7QP3M/"));
    ASSERT_GE(code.size, 21);
    // A side of 21 is version 1, and 25 is version 2.
    EXPECT_EQ((code.size - 17) % 4, 0) << "a QR code's side is 17 + 4 × version";
    // The three finder patterns: dark corners, a light ring, a dark centre.
    for (const auto& [x, y] : {std::pair{0, 0}, {code.size - 7, 0}, {0, code.size - 7}}) {
        // Each finder pattern is dark at its corner, light one step in, and dark at its centre
        // three steps in.
        EXPECT_TRUE(code.isDark(x, y));
        EXPECT_FALSE(code.isDark(x + 1, y + 1));
        EXPECT_TRUE(code.isDark(x + 3, y + 3));
    }
}

TEST(MainWindowClassPage, TheButtonAndTheCommandLineOpenTheSharing)
{
    // Runs twice: once through openClassPage(), which the trace labels as the command-line flag,
    // and once through the button.
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "--class-page" : "the button");
        QStringList log;
        test::ScriptedDialogs dialogs;
        MeasureController::Options options;
        options.holdTitle = [] {};
        options.endProgram = [] {};
        MeasureController controller(
            [&log](QObject* parent) { return std::make_unique<test::RecordingCommControl>(log, parent); },
            dialogs, options);
        controller.startUp();
        auto* sharing = dynamic_cast<ClassPageSharing*>(internals(controller).classSharing());
        ASSERT_NE(sharing, nullptr);
        // Only the loopback network is offered, so sharing starts on 127.0.0.1.
        sharing->setNetworks([] { return std::vector<NetworkChoice>{kLoopback}; });
        auto* button = controller.window().findChild<QPushButton*>(QStringLiteral("cmdClassPage"));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isHidden());
        EXPECT_FALSE(sharing->isSharing()) << "off until the teacher turns it on";
        if (atStart)
            controller.openClassPage();
        else
            button->click();
        EXPECT_TRUE(sharing->isSharing());
        EXPECT_TRUE(sharing->window().use().isVisible());
        // Turns sharing off before this pass's controller goes out of scope.
        sharing->stop();
    }
}

} // namespace
} // namespace pelmora
