// The one place where the component's source tells the platforms apart: on Windows the
// platform's own object model serves, elsewhere the project's stand-in with the same names
// and layouts (both through com/platform.h).
#pragma once

#include "com/platform.h"

#ifdef _WIN32
#include <olectl.h>
// Exports are listed in the module definition file.
#define QUORVEL_EXPORT
#else
#define QUORVEL_EXPORT __attribute__((visibility("default")))
#endif
