// The one place where the component's source tells the platforms apart: on Windows the
// platform's own object model serves, elsewhere the project's stand-in with the same names
// and layouts.
#pragma once

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <olectl.h>
// clang-format on
// Exports are listed in the module definition file.
#define QUORVEL_EXPORT
#else
#include "com/automation.h"
#define QUORVEL_EXPORT __attribute__((visibility("default")))
#endif
