// The receive handler of one meter's port: keeps the byte stream aligned on frame
// boundaries, decodes every accepted frame and shows the reading.
#pragma once

#include "acquisition/meter.h"
#include "acquisition/meter_reading.h"

#include <QString>
#include <functional>

namespace pelmora {

class CommControl;
class FrameDecoder;
class LiveDisplay;

class ReceiveHandler
{
public:
    static constexpr int kFrameLength = 14;
    static constexpr int kAligned = 14; // RThreshold while aligned
    static constexpr int kResynchronising = 1;

    // Aligned: each event brings a frame's worth. Resynchronising: bytes are taken one at a
    // time and dropped until one ends a frame; alignment restarts after it. The port's RThreshold follows the
    // state (kAligned or kResynchronising); the port starts aligned with the line settings.
    enum class State { Aligned, Resynchronising };

    // `afterReading` runs after every reading shown (meter 2's power step); may be empty.
    ReceiveHandler(Meter meter, CommControl& port, FrameDecoder& decoder, MeterReading& reading,
                   LiveDisplay& display, std::function<void()> afterReading = {});

    // The port's communication event.
    void onComm();

    long droppedFrames() const { return dropped_; }
    State state() const { return state_; }

    // The first byte of a frame carries 1 in its high nibble.
    static bool isFrameStart(unsigned char firstByte) { return firstByte >= 16 && firstByte <= 31; }
    // The last byte of a frame carries 14 (0xE) in its high nibble.
    static bool isFrameEnd(unsigned char lastByte) { return (lastByte >> 4) == 0xE; }

private:
    void drop(const QString& why);

    Meter meter_;
    CommControl& port_;
    FrameDecoder& decoder_;
    MeterReading& reading_;
    LiveDisplay& display_;
    std::function<void()> afterReading_;
    State state_ = State::Aligned;
    long dropped_ = 0;
};

} // namespace pelmora
