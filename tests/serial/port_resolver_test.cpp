// Which device a port number opens, and where the port directory is.
#include "pty_fixture.h"
#include "serial/port_resolver.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace pelmora::test {
namespace {

using PortResolverTest = PtyFixture;

TEST_F(PortResolverTest, AnEntryInThePortDirectoryComesFirst)
{
    auto meter = plug(4);
    const PortDevice d = resolvePort(4);
    EXPECT_EQ(d.path, (portDir() + QStringLiteral("/COM4")).toStdString());
    EXPECT_EQ(d.target, meter->devicePath());
    EXPECT_TRUE(d.exists);
    EXPECT_EQ(d.describe(), d.path + " -> " + meter->devicePath());

    // A link to nothing is still the port's entry: opening it fails by name.
    const QString dangling = portDir() + QStringLiteral("/COM5");
    // The link's target is relative, so it resolves against the port directory: "gone" becomes
    // portDir()/gone, as the next lines expect.
    ASSERT_EQ(::symlink("gone", dangling.toUtf8().constData()), 0);
    const PortDevice gone = resolvePort(5);
    EXPECT_EQ(gone.path, dangling.toStdString());
    EXPECT_EQ(gone.target, (portDir() + QStringLiteral("/gone")).toStdString());
    EXPECT_FALSE(gone.exists);
}

// Without an entry, port n means index n-1: port 3 opens /dev/ttyUSB2 if that exists on this
// machine, else /dev/ttyS2. The expectations follow the real /dev, so either case passes.
TEST_F(PortResolverTest, WithoutAnEntryTheAdapterThenTheOnBoardPort)
{
    for (int port : {1, 3, 15}) {
        const PortDevice d = resolvePort(port);
        const std::string usb = "/dev/ttyUSB" + std::to_string(port - 1);
        const std::string onBoard = "/dev/ttyS" + std::to_string(port - 1);
        const bool usbThere = QFile::exists(QString::fromStdString(usb));
        EXPECT_EQ(d.path, usbThere ? usb : onBoard);
        EXPECT_EQ(d.exists, QFile::exists(QString::fromStdString(d.path)));
        EXPECT_TRUE(d.target.empty());
    }
}

// The lookup order is PELMORA_PORT_DIR, then XDG_CONFIG_HOME/pelmora/ports, then
// HOME/.config/pelmora/ports. Each variable is cleared in turn to reach the next source.
TEST_F(PortResolverTest, PortDirectoryFromTheEnvironment)
{
    EXPECT_EQ(portDirectory(), portDir().toStdString());
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("PELMORA_PORT_DIR");
    qputenv("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(portDirectory(), "/x/config/pelmora/ports");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", "/home/teacher");
    EXPECT_EQ(portDirectory(), "/home/teacher/.config/pelmora/ports");
    // HOME is always put back. XDG_CONFIG_HOME is set again only if it was set before, and isNull
    // tells an unset variable from an empty one.
    qputenv("HOME", home);
    if (!xdg.isNull())
        qputenv("XDG_CONFIG_HOME", xdg);
}

} // namespace
} // namespace pelmora::test
