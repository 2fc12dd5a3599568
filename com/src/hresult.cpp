/*
 * Turns a status into text: the system's description when one exists, otherwise "Unknown error"
 * followed by the status as eight hex digits.
 */
#include "com/hresult.h"

#include "platform_text.h"

#include <cstdio>

namespace pelmora::com {

std::string hexStatus(HRESULT hr)
{
    // Room for "0x", eight digits and the terminator.
    char buffer[11];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

std::string describeStatus(HRESULT hr)
{
    std::string text = detail::systemText(hr);
    return text.empty() ? "Unknown error " + hexStatus(hr) : text;
}

} // namespace pelmora::com
