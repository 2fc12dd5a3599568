// One end of a virtual serial line: a pseudo-terminal whose other end is linked as COMn in
// the port directory, so the program opens it like a real port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace metersim {

class VirtualPort
{
public:
    VirtualPort(std::string portDirectory, int port);
    ~VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    // Opens a new pseudo-terminal in raw mode and points the link at it. A stale link of
    // the same name is replaced; anything else in its place is an error (false, *error).
    bool plug(std::string* error);
    // Closes the pseudo-terminal (the program sees the device vanish) and removes the link
    // if it still points at this terminal.
    void unplug();
    bool plugged() const { return master_ >= 0; }

    // Writes without blocking. Bytes the line cannot take now are dropped, as a meter's
    // transmitter does not wait for anyone; returns how many went out.
    std::size_t write(const std::uint8_t* data, std::size_t size);
    // Discards whatever the other side wrote to the meter.
    void drainInput();

    int port() const { return port_; }
    const std::string& devicePath() const { return device_; }
    const std::string& linkPath() const { return link_; }

private:
    std::string directory_;
    int port_;
    std::string link_;
    std::string device_;
    int master_ = -1;
    int slave_ = -1; // held so the line keeps its settings while the program is away
};

} // namespace metersim
