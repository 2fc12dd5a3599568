// ASCII texts of the component as automation strings.
#pragma once

#include "quorvel/com_platform.h"

#include <string_view>

namespace quorvel::component {

// Null (the empty text) when out of memory.
BSTR toBstr(std::string_view text);

// A failure of ConvertTypeC as a late-bound caller receives it: source, description and the
// status in `exception`. False for a status that is not one of the decoding errors.
bool describeFailure(HRESULT hr, EXCEPINFO& exception);

} // namespace quorvel::component
