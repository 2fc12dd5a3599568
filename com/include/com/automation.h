// Everything a component or a client of the object model needs, as one include: the
// stand-in for the platform headers where there is no platform object model.
#pragma once

#include "com/base_types.h"
#include "com/bstr.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "com/interfaces.h"
#include "com/safearray.h"
#include "com/variant.h"
