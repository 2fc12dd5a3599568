// One late-bound call of ConvertTypeC through an object of its own, created by the registered
// identifier, over the platform's object model (or the project's where there is none).
#pragma once

#include "quorvel/com_platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::cli {

struct CallOutcome
{
    HRESULT hr = S_OK; // for a failure raised inside the method, the method's own status
    std::string text;  // the ReadingText (UTF-8) on success
    std::string description;
};

// What the calling thread needs before it creates objects (an apartment on Windows); it is
// given up when the last copy goes. On failure the result is empty and `failure` says why.
std::shared_ptr<void> prepareThread(CallOutcome& failure);

// Creates one object and releases it again: whether the component can be used at all.
CallOutcome createAndRelease();

CallOutcome callConvertTypeC(const std::vector<std::uint8_t>& bytes, std::int32_t lowerBound);

// "0x80020005" for messages.
std::string hexStatus(HRESULT hr);

} // namespace quorvel::cli
