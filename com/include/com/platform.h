// The object model that clients and components are written against: the platform's own on
// Windows (ole32, oleaut32), the project's stand-in with the same names and layouts elsewhere.
#pragma once

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
// clang-format on
#else
#include "com/automation.h"
#endif

#include "com/hresult.h"
