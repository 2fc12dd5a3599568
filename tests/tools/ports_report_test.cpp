#include "ports_report.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace pelmora {
namespace {

TEST(PortsReport, ListsEveryPortWithItsDeviceAndWhetherItIsThere)
{
    char pattern[] = "/tmp/pelmora-ports-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(::symlink("/dev/null", (dir + "/COM1").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (dir + "/COM2").c_str()), 0);
    ::setenv("PELMORA_PORT_DIR", dir.c_str(), 1);

    const std::string report = portsReport();
    std::istringstream in(report);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 16U);
    EXPECT_EQ(lines[0], "Port directory: " + dir);
    EXPECT_EQ(lines[1].rfind("COM1  " + dir + "/COM1 -> /dev/null ", 0), 0U) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("present"));
    EXPECT_EQ(lines[2].rfind("COM2  " + dir + "/COM2 -> /nonexistent ", 0), 0U) << lines[2];
    EXPECT_TRUE(lines[2].ends_with("missing"));
    EXPECT_EQ(lines[15].rfind("COM15 /dev/tty", 0), 0U) << lines[15];

    ::unsetenv("PELMORA_PORT_DIR");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pelmora
