// What the program asks of the platform's object model to set up its decoder component:
// create one object by its identifier, and register a component library for this user.
#pragma once

#include <string>

namespace pelmora {

struct ComponentHostResult
{
    bool ok = true;
    std::string description; // why not, when !ok (UTF-8)
};

// Creates one object by its registered identifier and releases it again.
ComponentHostResult createComponentOnce(const char* progId);

// Registers the library (an absolute path) through its own registration entry point, for the
// current user where the system allows, so that progId can be created from then on.
ComponentHostResult registerComponentLibrary(const std::string& library, const char* progId);

} // namespace pelmora
