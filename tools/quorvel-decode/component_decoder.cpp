#include "component_decoder.h"

#include "component_call.h"
#include "quorvel/component.h"

#include <limits>
#include <ostream>

namespace quorvel::cli {

Decoder makeComponentDecoder(std::ostream& err)
{
    // Try once up front, so that a missing registration is one clear message, not one per line.
    CallOutcome failure;
    std::shared_ptr<void> thread = prepareThread(failure);
    if (SUCCEEDED(failure.hr))
        failure = createAndRelease();
    if (FAILED(failure.hr)) {
        err << "quorvel-decode: cannot create " << kProgId << ": " << failure.description << " ("
            << hexStatus(failure.hr) << ")\n";
        return {};
    }

    return [thread](const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound) -> Outcome {
        if (lowerBound < std::numeric_limits<std::int32_t>::min() ||
            lowerBound > std::numeric_limits<std::int32_t>::max())
            return {false, "lower bound out of range"};
        CallOutcome r = callConvertTypeC(bytes, static_cast<std::int32_t>(lowerBound));
        if (SUCCEEDED(r.hr))
            return {true, std::move(r.text)};
        if (r.hr == kSubscriptOutOfRange)
            return {false, "subscript out of range"};
        if (r.hr == kOverflow)
            return {false, "overflow"};
        return {false, r.description + " (" + hexStatus(r.hr) + ")"};
    };
}

} // namespace quorvel::cli
