// Describes a component DLL as COM clients see it, one fact a line: its type library through
// ITypeLib and ITypeInfo, its "_IID_FTCLASS1" resource, its version information, and objects
// from its class object called through slot 7 and through IDispatch::Invoke.
#pragma once

#include <iosfwd>
#include <string>

namespace quorvel::probe {

// Returns 0, or 1 after writing to `err` why the file could not be read.
int describeComponent(const std::wstring& file, std::ostream& out, std::ostream& err);

} // namespace quorvel::probe
