#include "component_decoder.h"

#include "com/client.h"
#include "com/creation.h"
#include "quorvel/component.h"

#include <limits>
#include <ostream>

namespace quorvel::cli {

Decoder makeComponentDecoder(std::ostream& err)
{
    // Try once up front, so that a missing registration is one clear message, not one per line.
    IDispatch* probe = nullptr;
    if (const pelmora::com::Status s = pelmora::com::createObject(kProgId, &probe); !s.ok()) {
        err << "quorvel-decode: cannot create " << kProgId << ": " << s.description << " ("
            << pelmora::com::hexStatus(s.hr) << ")\n";
        return {};
    }
    probe->Release();

    return [](const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound) -> Outcome {
        if (lowerBound < std::numeric_limits<std::int32_t>::min() ||
            lowerBound > std::numeric_limits<std::int32_t>::max())
            return {false, "lower bound out of range"};
        const pelmora::com::CallResult r = pelmora::com::callByName(
            kProgId, kMethodName, bytes, static_cast<std::int32_t>(lowerBound));
        if (r.ok())
            return {true, r.utf8()};
        if (r.hr == kSubscriptOutOfRange)
            return {false, "subscript out of range"};
        if (r.hr == kOverflow)
            return {false, "overflow"};
        return {false, r.description + " (" + pelmora::com::hexStatus(r.hr) + ")"};
    };
}

} // namespace quorvel::cli
