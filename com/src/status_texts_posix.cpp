// The texts the platform gives for the statuses this object model produces.
#include "platform_text.h"

#include <array>
#include <string_view>

namespace pelmora::com::detail {
namespace {

// Pairs a status, compared as its unsigned 32-bit pattern, with its text.
struct Description
{
    std::uint32_t value;
    std::string_view text;
};

// Searched in order from the start; a status found neither here nor in kAutomationErrors has no
// text.
constexpr std::array<Description, 37> kDescriptions{{
    {0x00000000u, "Success"},
    {0x00000001u, "Success (false)"},
    {0x80004001u, "Not implemented"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80004005u, "Unspecified error"},
    {0x8000FFFFu, "Catastrophic failure"},
    {0x80070002u, "The system cannot find the file specified"},
    {0x80070003u, "The system cannot find the path specified"},
    {0x80070005u, "Access is denied"},
    {0x8007000Eu, "Not enough memory resources are available to complete this operation"},
    {0x80070057u, "The parameter is incorrect"},
    {0x8007007Eu, "The specified module could not be found"},
    {0x8007007Fu, "The specified procedure could not be found"},
    {0x800700A1u, "The specified path is invalid"},
    {0x800703F1u, "The configuration registry database is corrupt"},
    {0x80040110u, "Class does not support aggregation (or class object is remote)"},
    {0x80040111u, "ClassFactory cannot supply requested class"},
    {0x80040150u, "Could not read key from registry"},
    {0x80040151u, "Could not write key to registry"},
    {0x80040154u, "Class not registered"},
    {0x800401F3u, "Invalid class string"},
    {0x800401F8u, "DLL for class not found"},
    {0x800401F9u, "Error in the DLL"},
    {0x80040201u, "Error while registering or unregistering the class"},
    {0x80020001u, "Unknown interface"},
    {0x80020003u, "Member not found"},
    {0x80020004u, "Parameter not found"},
    {0x80020005u, "Type mismatch"},
    {0x80020006u, "Unknown name"},
    {0x80020007u, "No named arguments"},
    {0x80020008u, "Bad variable type"},
    {0x80020009u, "Exception occurred"},
    {0x8002000Bu, "Invalid index"},
    {0x8002000Du, "Memory is locked"},
    {0x8002000Eu, "Invalid number of parameters"},
    {0x8002000Fu, "Parameter not optional"},
}};

// Automation errors raised by components, facility 0x0A: the language runtime's texts.
constexpr std::array<Description, 2> kAutomationErrors{{
    {0x800A0006u, "Overflow"},
    {0x800A0009u, "Subscript out of range"},
}};

} // namespace

std::string systemText(HRESULT hr)
{
    // Comparing bit patterns lets negative statuses match their unsigned table values. An empty
    // result makes describeStatus fall back to "Unknown error" with the hex form.
    const auto value = static_cast<std::uint32_t>(hr);
    for (const Description& d : kDescriptions) {
        if (d.value == value)
            return std::string(d.text);
    }
    // Checked second, and only an exact match counts, so any other code of that facility gets no
    // text.
    for (const Description& d : kAutomationErrors) {
        if (d.value == value)
            return std::string(d.text);
    }
    return {};
}

} // namespace pelmora::com::detail
