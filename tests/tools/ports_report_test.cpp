/*
 * Checks the text that portsReport builds from probe findings. It starts with a line naming the
 * port directory and then a column header. Each finding gets one row with its COM number, device
 * path, name and a final column saying what the probe found. With no findings, a single message
 * replaces the table.
 */
#include "ports_report.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(PortsReport, OneLinePerPortSayingWhatWasHeard)
{
    // Each finding pairs a port (number, device, name) with an outcome. It also carries the
    // meter's function for Meter and the error text for OpenFailed, and five different outcomes
    // appear once each.
    const std::vector<PortFinding> findings{
        {{1, "/dev/ttyUSB0", "FT232R USB UART"}, ProbeOutcome::Meter, "DCV", {}},
        {{3, "/p/COM3", ""}, ProbeOutcome::NoMeter, {}, {}},
        {{4, "/dev/ttyS3", ""}, ProbeOutcome::OpenFailed, {}, "open: Permission denied"},
        {{16, "/dev/ttyACM0", "BT"}, ProbeOutcome::NotOpened, {}, {}},
        {{17, "/dev/rfcomm0", "Bluetooth"}, ProbeOutcome::Skipped, {}, {}},
    };
    EXPECT_EQ(portsReport(findings, "/p"),
              "Port directory: /p\n"
              "Port   Device        Name             Meter\n"
              "COM1   /dev/ttyUSB0  FT232R USB UART  meter: DCV\n"
              "COM3   /p/COM3                        no meter\n"
              "COM4   /dev/ttyS3                     not opened: open: Permission denied\n"
              "COM16  /dev/ttyACM0  BT               not opened in time\n"
              "COM17  /dev/rfcomm0  Bluetooth        skipped (Bluetooth)\n");
    // An empty list prints the directory line and one notice, with no column header.
    EXPECT_EQ(portsReport({}, "/p"), "Port directory: /p\nNo serial ports found.\n");
}

} // namespace
} // namespace pelmora
