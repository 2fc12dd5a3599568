// A serial port opened only to listen for a while on the meters' line (acquisition/meter_line.h),
// for finding out whether a meter streams on it. Blocking calls, made off the user-interface
// thread.
#pragma once

#include "serial/port_catalogue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pelmora {

class ListeningPort
{
public:
    virtual ~ListeningPort() = default;

    // Waits up to `wait` for bytes and returns how many it put into `into` (0: none came), or
    // -1 when the device failed.
    virtual std::ptrdiff_t read(std::uint8_t* into, std::size_t size,
                                std::chrono::milliseconds wait) = 0;
};

// Opens the port's device; nullptr and a reason in `error` when it cannot. May block for as long
// as the driver takes (a Bluetooth link, a wedged adapter).
std::unique_ptr<ListeningPort> openListeningPort(const CataloguedPort& port, std::string* error);

} // namespace pelmora
