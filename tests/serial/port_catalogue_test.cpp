// The ports of a Linux machine, read from a small /dev and /sys of the test's own.
#include "serial/port_catalogue_posix.h"
#include "serial/port_resolver.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace pelmora::test {
namespace {

class PortCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        for (const char* dir : {"dev/serial/by-id", "sys/class/tty", "ports"})
            fs::create_directories(root_ / dir);
    }

    // A device node of the kernel (a plain file will do for the catalogue), with `sysfs`
    // saying what is behind it.
    void tty(const std::string& name, bool withDevice, const std::string& product = {},
             const std::string& type = {})
    {
        std::ofstream(root_ / "dev" / name).put('\n');
        const fs::path sys = root_ / "sys/class/tty" / name;
        fs::create_directories(sys);
        if (withDevice) {
            // The USB device above the interface carries the product string.
            const fs::path usb = root_ / "sys/devices/usb1" / name;
            const fs::path interface = usb / "1-1:1.0";
            fs::create_directories(interface);
            std::ofstream(usb / "idVendor") << "0403\n";
            // A hub above, whose product string is not the port's.
            std::ofstream(usb.parent_path() / "idVendor") << "1d6b\n";
            std::ofstream(usb.parent_path() / "product") << "xHCI Host Controller\n";
            if (!product.empty())
                std::ofstream(usb / "product") << product << "\n";
            fs::create_directory_symlink(interface, sys / "device");
        }
        if (!type.empty())
            std::ofstream(sys / "type") << type << "\n";
    }

    void link(const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }

    PosixPortCatalogue catalogue() const
    {
        return PosixPortCatalogue(
            {(root_ / "dev").string(), (root_ / "sys").string(), (root_ / "ports").string()});
    }

    QTemporaryDir tmp_;
    fs::path root_;
};

TEST_F(PortCatalogueTest, NumbersNamesAndWhatIsLeftOut)
{
    tty("ttyUSB0", true, "FT232R USB UART");
    tty("ttyUSB1", true); // no product string: the by-id name
    link(root_ / "dev/serial/by-id/usb-Prolific_USB-Serial_Controller_D-if00-port0",
         "../../ttyUSB1");
    tty("ttyS3", true, {}, "4");
    tty("ttyS1", true, {}, "0"); // listed by the kernel, but no UART
    tty("ttyS2", false);         // no device behind it
    tty("ttyACM0", true, "Standard Serial over Bluetooth link");
    std::ofstream(root_ / "dev/ttyUSBx").put('\n');
    std::ofstream(root_ / "elsewhere").put('\n');
    link(root_ / "ports/COM1", root_ / "dev/ttyUSB0"); // ttyUSB0 is listed once, as COM1
    link(root_ / "ports/COM2", "/nonexistent/tty");    // keeps 2: ttyUSB1 moves up
    link(root_ / "ports/COM20", root_ / "elsewhere");
    std::ofstream(root_ / "dev/rfcomm0").put('\n');
    link(root_ / "ports/COM21", root_ / "dev/rfcomm0");
    link(root_ / "ports/COM0", root_ / "elsewhere");
    link(root_ / "ports/COM01", root_ / "elsewhere");

    struct Row
    {
        int number;
        std::string device;
        std::string name;
    };
    const std::vector<Row> expected{
        {1, (root_ / "ports/COM1").string(), "FT232R USB UART"},
        {4, (root_ / "dev/ttyS3").string(), ""},
        {16, (root_ / "dev/ttyUSB1").string(), "Prolific USB-Serial Controller D"},
        {17, (root_ / "dev/ttyACM0").string(), "Standard Serial over Bluetooth link"},
        {20, (root_ / "ports/COM20").string(), ""},
        {21, (root_ / "ports/COM21").string(), "Bluetooth rfcomm0"},
    };
    const std::vector<CataloguedPort> ports = catalogue().ports();
    ASSERT_EQ(ports.size(), expected.size());
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i].label());
        EXPECT_EQ(ports[i].number, expected[i].number);
        EXPECT_EQ(ports[i].device, expected[i].device);
        EXPECT_EQ(ports[i].name, expected[i].name);
        EXPECT_FALSE(ports[i].held);
    }
    EXPECT_TRUE(ports[3].bluetooth());
    EXPECT_TRUE(ports[5].bluetooth());
    EXPECT_FALSE(ports[0].bluetooth());

    const PosixPortCatalogue c = catalogue();
    EXPECT_TRUE(c.exists(16));
    EXPECT_TRUE(c.exists(20));
    EXPECT_FALSE(c.exists(2)); // a link to nothing is no port
    EXPECT_FALSE(c.exists(18));
}

TEST_F(PortCatalogueTest, OnBoardPortsKeepTheNumbersTheProgramHasAlwaysOpened)
{
    tty("ttyS0", true, {}, "4");
    tty("ttyUSB0", true, "USB Serial");
    const std::vector<CataloguedPort> ports = catalogue().ports();
    ASSERT_EQ(ports.size(), 2U);
    // Both want COM1; the adapter has it, as the port number resolves to ttyUSB0 first.
    EXPECT_EQ(ports[0].number, 1);
    EXPECT_EQ(ports[0].device, (root_ / "dev/ttyUSB0").string());
    EXPECT_EQ(ports[1].number, 16);
    EXPECT_EQ(ports[1].device, (root_ / "dev/ttyS0").string());
}

TEST_F(PortCatalogueTest, AnEmptyMachineHasNoPorts)
{
    EXPECT_TRUE(catalogue().ports().empty());
    EXPECT_FALSE(catalogue().exists(1));
}

TEST_F(PortCatalogueTest, APortAbove15InThePortDirectoryResolvesToItsEntry)
{
    std::ofstream(root_ / "elsewhere").put('\n');
    link(root_ / "ports/COM17", root_ / "elsewhere");
    qputenv("PELMORA_PORT_DIR", QByteArray::fromStdString((root_ / "ports").string()));
    const PortDevice d = resolvePort(17);
    qunsetenv("PELMORA_PORT_DIR");
    EXPECT_EQ(d.path, (root_ / "ports/COM17").string());
    EXPECT_TRUE(d.exists);
}

// Windows: a port of the system's Bluetooth stack is known by the enumerator of its device,
// whatever its name; others' stacks only by their names.
TEST(CataloguedPortTest, BluetoothPortsByTheirEnumeratorOrTheirName)
{
    struct Case
    {
        const char* instanceId;
        const char* name;
        bool bluetooth;
    };
    const Case cases[] = {
        {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&2A1B&0&000000000000_0",
         "Standard Serial over Bluetooth link", true},
        {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_VID&0001005D\\8&1",
         "Bluetooth リンク経由の標準シリアル", true},
        {"bthenum\\{00001101-0000-1000-8000-00805F9B34FB}\\1", "理科室の計測器", true},
        {"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", "USB Serial Port", false},
        {"USB\\VID_067B&PID_2303\\5&1", "Prolific USB-to-Serial Comm Port", false},
        {"ACPI\\PNP0501\\1", "通信ポート", false},
        {"USB\\VID_0A12&PID_0001\\6&2", "Generic Bluetooth Serial", true}, // another stack
        {"", "BthModem0", true}, // no device in SetupAPI: the driver's device name
        {"", "Serial0", false},
        {"BTHENUMERATOR\\X\\1", "Serial0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instanceId);
        const CataloguedPort port{4, "\\\\.\\COM4", c.name, false, enumeratorOf(c.instanceId)};
        EXPECT_EQ(port.bluetooth(), c.bluetooth);
    }
    EXPECT_EQ(enumeratorOf("FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000"), "FTDIBUS");
    EXPECT_EQ(enumeratorOf("ROOT"), "ROOT");
}

} // namespace
} // namespace pelmora::test
