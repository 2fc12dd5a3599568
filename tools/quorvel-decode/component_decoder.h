// The default path of quorvel-decode: every frame through an object of its own, created by
// the registered identifier and called by name, as the program does it.
#pragma once

#include "decode_cli.h"

#include <iosfwd>

namespace quorvel::cli {

// Empty when no object can be created; then the reason has been written to `err`.
Decoder makeComponentDecoder(std::ostream& err);

} // namespace quorvel::cli
