// Where the loaded component lives on Windows.
#pragma once

#include "quorvel/com_platform.h"

#include <string>

namespace quorvel::component {

// The full path of this very DLL, whatever name it was loaded by; empty if unknown.
std::wstring moduleFile();

} // namespace quorvel::component
