/*
 * Builds the pelmora-ports table as text. `heard` turns each probe outcome into the Meter cell.
 * `portsReport` pads the first three columns to their widest cell plus two spaces and leaves the
 * last column unpadded.
 */
#include "ports_report.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace pelmora {
namespace {

std::string heard(const PortFinding& f)
{
    switch (f.outcome) {
    case ProbeOutcome::Meter:
        return "meter: " + f.function;
    case ProbeOutcome::NoMeter:
        return "no meter";
    case ProbeOutcome::OpenFailed:
        return "not opened: " + f.detail;
    case ProbeOutcome::NotOpened:
        return "not opened in time";
    case ProbeOutcome::Skipped:
        return "skipped (Bluetooth)";
    case ProbeOutcome::Held:
        return "held by this program";
    }
    // Reached only for an outcome outside the enum, leaving the cell empty.
    return {};
}

} // namespace

std::string portsReport(const std::vector<PortFinding>& findings, const std::string& portDirectory)
{
    using Row = std::array<std::string, 4>;
    std::vector<Row> rows{{"Port", "Device", "Name", "Meter"}};
    for (const PortFinding& f : findings)
        rows.push_back({f.port.label(), f.port.device, f.port.name, heard(f)});
    // Widths include the heading row: labels "COM3" and "COM16" under "Port" give width 5, so
    // "COM3" is followed by 3 spaces.
    std::array<std::size_t, 3> width{};
    for (const Row& row : rows)
        for (std::size_t i = 0; i < width.size(); ++i)
            width[i] = std::max(width[i], row[i].size());

    std::ostringstream out;
    if (!portDirectory.empty())
        out << "Port directory: " << portDirectory << "\n";
    // With no findings, only the directory line and a notice are returned, without the heading.
    if (findings.empty()) {
        out << "No serial ports found.\n";
        return out.str();
    }
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < width.size(); ++i)
            out << row[i] << std::string(width[i] - row[i].size() + 2, ' ');
        out << row[3] << "\n";
    }
    return out.str();
}

} // namespace pelmora
