// How the program registers its decoder component on this platform when creating one by its
// identifier fails on first start.
#pragma once

#include "com/hresult.h"

#include <string>

namespace pelmora {

// Registers the library (an absolute path) through its own registration entry point, for the
// current user where the system allows, so that progId can be created from then on. On Windows,
// where the user's registration does not make progId creatable, it is taken back and the
// machine's classes (HKLM\Software\Classes) are written instead, for an administrator.
com::Status registerComponentLibrary(const std::string& library, const char* progId);

} // namespace pelmora
