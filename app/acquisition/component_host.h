// How the program registers its decoder component on this platform when creating one by its
// identifier fails on first start.
#pragma once

#include "com/hresult.h"

#include <string>

namespace pelmora {

// Registers the library (an absolute path) through its own registration entry point, for the
// current user where the system allows, so that progId can be created from then on.
com::Status registerComponentLibrary(const std::string& library, const char* progId);

} // namespace pelmora
