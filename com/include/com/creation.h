// Creation of objects by their registered identifier, and the unloading of component
// libraries nobody uses any more.
#pragma once

#include "com/client.h"
#include "com/interfaces.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelmora::com {

// Without a platform object model, createObject (com/client.h) goes "Quorvel.FtClass1" ->
// store -> class -> library (loaded once and kept) -> DllGetClassObject -> IClassFactory ->
// CreateInstance -> IDispatch.

// Registrations are read from the store again on the next creation. Creations trust a
// store that worked for up to a second; registrations through this process (and every
// failed creation) make them look again at once.
void refreshRegistrations();

// Unloads every loaded component library whose DllCanUnloadNow agrees; returns how many.
std::size_t freeUnusedLibraries();

// Absolute paths of the component libraries loaded now.
std::vector<std::string> loadedLibraries();

} // namespace pelmora::com
