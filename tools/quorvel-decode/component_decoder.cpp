#include "component_decoder.h"

#include "com/client.h"
#include "quorvel/component.h"

#include <limits>
#include <memory>
#include <ostream>

namespace quorvel::cli {

Decoder makeComponentDecoder(std::ostream& err)
{
    namespace com = pelmora::com;
    // The apartment lasts as long as the decoder: objects are created and called in it.
    auto apartment = std::make_shared<com::Apartment>();
    // Try once up front, so that a missing registration is one clear message, not one per line.
    com::Status failure = apartment->status();
    if (failure.ok()) {
        IDispatch* object = nullptr;
        failure = com::createObject(kProgId, &object);
        if (object != nullptr)
            object->Release();
    }
    if (!failure.ok()) {
        err << "quorvel-decode: cannot create " << kProgId << ": " << failure.description << " ("
            << com::hexStatus(failure.hr) << ")\n";
        return {};
    }

    return [apartment](const std::vector<std::uint8_t>& bytes, std::int64_t lowerBound) -> Outcome {
        if (lowerBound < std::numeric_limits<std::int32_t>::min() ||
            lowerBound > std::numeric_limits<std::int32_t>::max())
            return {false, "lower bound out of range"};
        const com::CallResult r =
            com::callByName(kProgId, kMethodName, bytes, static_cast<std::int32_t>(lowerBound));
        if (r.ok())
            return {true, r.utf8()};
        if (r.hr == kSubscriptOutOfRange)
            return {false, "subscript out of range"};
        if (r.hr == kOverflow)
            return {false, "overflow"};
        return {false, r.description + " (" + com::hexStatus(r.hr) + ")"};
    };
}

} // namespace quorvel::cli
