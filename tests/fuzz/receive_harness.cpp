/*
 * Drives the real receive handler with a fuzzed byte stream cut into arrivals, wrapping its
 * control, decoder and display in doubles that record, by receive event, what was read, decoded
 * and shown, and abort when a stage runs out of order. Each comm event raises Trace::event first,
 * and each double compares the event number it stored against it, so every stage can be held to at
 * most once per event and only after the stage before it. After the fuzzed stream, clean frames
 * are fed, and they must be shown again within kFramesToRealign frames and keep being shown. The
 * decoder behind the checks is either the component adapter or the decoding stages called
 * directly, as chosen at construction.
 */
#include "receive_harness.h"

#include "acquisition/component_frame_decoder.h"
#include "acquisition/function_codes.h"
#include "acquisition/live_display.h"
#include "acquisition/meter_reading.h"
#include "acquisition/receive_handler.h"
#include "fake_comm_control.h"
#include "fuzz_check.h"
#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"
#include "text/number_text.h"

#include <algorithm>
#include <optional>

namespace pelmora::fuzz {
namespace {

constexpr Meter kMeter = Meter::Two; // whose handler goes on to the power step

// What the control, the decoder and the display saw, by receive event.
struct Trace
{
    // Raised before each comm event is handled, so the first event is 1 and the -1 starting values
    // below never match any event.
    long event = 0;
    long readIn = -1;
    QByteArray lastRead;
    long decodedIn = -1;
    QByteArray decodedFrame;
    std::optional<QString> decodedText;
    long shownIn = -1;
    long captionsIn = -1;
    long steppedIn = -1;
    // A running total of showValue calls across the whole run, unlike the per-event fields, so the
    // realignment loop can tell whether exactly one frame was shown.
    long shown = 0;
};

// Skips the first four characters (the three-character function code and the one after it) and
// parses the rest strictly; nullopt if the rest is no number.
std::optional<double> numberIn(const QString& readingText)
{
    return strictNumber(readingText.mid(4).toStdString());
}

class TracingControl : public test::FakeCommControl
{
public:
    explicit TracingControl(Trace& trace) : trace_(trace) {}

    // Stamps each read with its event, so the decoder can require the frame it gets to be exactly
    // the bytes read in that same event.
    QByteArray input() override
    {
        trace_.lastRead = FakeCommControl::input();
        trace_.readIn = trace_.event;
        return trace_.lastRead;
    }

private:
    Trace& trace_;
};

// The decoding stages called directly: what the component answers, without its per-frame
// object.
class DirectDecoder : public FrameDecoder
{
public:
    std::optional<QString> decode(const QByteArray& frame, QString& why) override
    {
        const quorvel::Decoded d =
            quorvel::decodeFrame({reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                  static_cast<std::size_t>(frame.size()), 0});
        // A failure always carries its description in why, which CheckingDecoder requires to be
        // non-empty.
        if (d.error != quorvel::DecodeError::None) {
            why = QString::fromUtf8(quorvel::describe(d.error));
            return std::nullopt;
        }
        return QString::fromStdString(d.readingText);
    }
};

// The handler's decoder, handed only whole frames that start where a frame starts.
class CheckingDecoder : public FrameDecoder
{
public:
    CheckingDecoder(Trace& trace, const test::FakeCommControl& port, FrameDecoder& decoder)
        : trace_(trace), port_(port), decoder_(decoder)
    {}

    std::optional<QString> decode(const QByteArray& frame, QString& why) override
    {
        // A frame is decoded only from this event's read, at most once per event, only while
        // aligned, and only as a whole frame whose first byte lies in 0x10..0x1F.
        FUZZ_CHECK(trace_.readIn == trace_.event && frame == trace_.lastRead);
        FUZZ_CHECK(trace_.decodedIn != trace_.event);
        FUZZ_CHECK(port_.rThreshold() == ReceiveHandler::kAligned);
        FUZZ_CHECK(frame.size() == ReceiveHandler::kFrameLength);
        const auto first = static_cast<unsigned char>(frame.front());
        FUZZ_CHECK(first >= 0x10 && first <= 0x1F);
        trace_.decodedIn = trace_.event;
        trace_.decodedFrame = frame;
        trace_.decodedText = decoder_.decode(frame, why);
        // Every decode ends with either a text or a reason.
        FUZZ_CHECK(trace_.decodedText || !why.isEmpty());
        return trace_.decodedText;
    }

private:
    Trace& trace_;
    const test::FakeCommControl& port_;
    FrameDecoder& decoder_;
};

// Shows only what the decoder said about the frame of the same event.
class CheckingDisplay : public LiveDisplay
{
public:
    explicit CheckingDisplay(Trace& trace) : trace_(trace) {}

    void showValue(Meter meter, const QString& text) override
    {
        FUZZ_CHECK(meter == kMeter);
        // A value is shown only after this event's successful decode, once, and it must parse to
        // the same number as the decoded text; for cleanFrame both are -12.34.
        FUZZ_CHECK(trace_.decodedIn == trace_.event && trace_.decodedText);
        FUZZ_CHECK(trace_.shownIn != trace_.event);
        const std::optional<double> decoded = numberIn(*trace_.decodedText);
        const std::optional<double> shown = strictNumber(text.toStdString());
        FUZZ_CHECK(decoded && shown && *decoded == *shown);
        trace_.shownIn = trace_.event;
        ++trace_.shown;
        value = text;
    }
    void showCaptions(Meter meter, const FunctionCaptions& captions) override
    {
        FUZZ_CHECK(meter == kMeter);
        // Captions follow the value of the same event, once, and must match what captionsFor gives
        // for the decoded function code.
        FUZZ_CHECK(trace_.shownIn == trace_.event && trace_.captionsIn != trace_.event);
        const std::optional<FunctionCaptions> expected = captionsFor(trace_.decodedText->left(3));
        FUZZ_CHECK(expected && expected->name == captions.name && expected->unit == captions.unit &&
                   expected->axisLabel == captions.axisLabel);
        trace_.captionsIn = trace_.event;
    }
    void showDroppedFrames(Meter meter, long count, const QString&) override
    {
        // The dropped count starts at 1 and grows by exactly one on each call.
        FUZZ_CHECK(meter == kMeter && count == dropped_ + 1);
        dropped_ = count;
    }
    void showSilence(Meter, int) override {}
    void showHeard(Meter) override {}
    void showPower(const QString&) override {}
    void showEnergy(const QString&, double) override {}

    QString value;

private:
    Trace& trace_;
    long dropped_ = 0;
};

// value != value holds only for NaN, so two NaN values count as the same, though NaN == NaN is
// false.
bool sameSlot(const MeterReading& a, const MeterReading& b)
{
    return a.readingText == b.readingText && a.functionCode == b.functionCode && a.name == b.name &&
           (a.value == b.value || (a.value != a.value && b.value != b.value));
}

// A valid frame reading -12.34 with the Ampere and Milli annunciators on, fed after the stream to
// measure realignment.
QByteArray cleanFrame()
{
    quorvel::FrameBuilder b;
    b.display("-12.34");
    b.on(quorvel::Annunciator::Ampere).on(quorvel::Annunciator::Milli);
    const auto& f = b.frame();
    return {reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size())};
}

} // namespace

ReceiveHarness::ReceiveHarness(Decoding decoding) : decoding_(decoding) {}

void ReceiveHarness::run(std::span<const std::uint8_t> input)
{
    // Everything but component_ is made anew per run, so one input's state never reaches the next.
    Trace trace;
    TracingControl port(trace);
    DirectDecoder direct;
    ComponentFrameDecoder component;
    CheckingDecoder decoder(trace, port,
                            decoding_ == Decoding::Component ? static_cast<FrameDecoder&>(component)
                                                             : static_cast<FrameDecoder&>(direct));
    CheckingDisplay display(trace);
    MeterReading slot;
    // The power step runs only after this event's value, once, with the slot holding the decoded
    // text, code and number; captions are shown exactly when captionsFor knows the code.
    ReceiveHandler handler(kMeter, port, decoder, slot, display, [&] {
        FUZZ_CHECK(trace.shownIn == trace.event && trace.steppedIn != trace.event);
        FUZZ_CHECK(slot.readingText == *trace.decodedText);
        FUZZ_CHECK(slot.functionCode == trace.decodedText->left(3));
        FUZZ_CHECK(slot.value == *numberIn(*trace.decodedText));
        const std::optional<FunctionCaptions> captions = captionsFor(slot.functionCode);
        FUZZ_CHECK((trace.captionsIn == trace.event) == captions.has_value());
        FUZZ_CHECK(!captions || slot.name == captions->name);
        trace.steppedIn = trace.event;
    });

    QObject::connect(&port, &CommControl::comm, [&] {
        ++trace.event;
        // Slot, buffered count and threshold are taken before onComm so the checks below can
        // compare against them.
        const MeterReading before = slot;
        const qsizetype waiting = port.waiting();
        const int threshold = port.rThreshold();
        handler.onComm();
        const int now = port.rThreshold();
        FUZZ_CHECK(now == ReceiveHandler::kAligned || now == ReceiveHandler::kResynchronising);
        // The handler's state and the threshold it sets on the port go together.
        FUZZ_CHECK((handler.state() == ReceiveHandler::State::Aligned) ==
                   (now == ReceiveHandler::kAligned));
        // Events other than reception, such as the LineChange from raiseOther, must read nothing
        // and leave the buffer and the threshold untouched.
        if (port.commEvent() != CommEvent::Receive) {
            FUZZ_CHECK(trace.readIn != trace.event);
            FUZZ_CHECK(port.waiting() == waiting && now == threshold);
            return;
        }
        FUZZ_CHECK(trace.readIn == trace.event && !trace.lastRead.isEmpty());
        // A frame that is not shown leaves the slot as it was; a shown one runs the power step.
        if (trace.shownIn == trace.event)
            FUZZ_CHECK(trace.steppedIn == trace.event);
        else
            FUZZ_CHECK(sameSlot(slot, before) && trace.steppedIn != trace.event);
    });

    qsizetype fed = 0;
    auto feed = [&](const char* bytes, qsizetype count) {
        const QByteArray arrival(bytes, count);
        fed += count - arrival.count('\0'); // zero bytes never reach the buffer
        port.feed(arrival);
        // Everything that could raise an event has been handled; nothing piles up.
        FUZZ_CHECK(port.waiting() < port.rThreshold());
        // Only the non-zero bytes fed so far can be waiting.
        FUZZ_CHECK(port.waiting() <= fed);
    };

    // For input {A, B, C, 2} the last byte feeds A and B as one arrival; C then becomes the next
    // split, and, if non-zero, feeds an empty arrival, since no stream bytes remain.
    std::size_t front = 0;
    std::size_t back = input.size();
    while (front < back) {
        const std::uint8_t split = input[--back];
        if (split == 0) {
            port.raiseOther(CommEvent::LineChange);
            continue;
        }
        const std::size_t n = std::min<std::size_t>(split, back - front);
        feed(reinterpret_cast<const char*>(input.data() + front), static_cast<qsizetype>(n));
        front += n;
    }

    // Whatever the stream left behind, clean frames arriving a byte at a time are shown again
    // within a bounded number of frames, and the frames after that too.
    const QByteArray clean = cleanFrame();
    int firstShown = -1;
    // Until a clean frame is shown, up to kFramesToRealign frames are fed; after that, two more: a
    // first show at frame 5 feeds frames 0 to 7.
    for (int f = 0; firstShown < 0 ? f < kFramesToRealign : f <= firstShown + 2; ++f) {
        const long shownBefore = trace.shown;
        // Each arrival ends where the control raises its event: the same events, in the same
        // places, as a byte at a time gives.
        for (qsizetype at = 0; at < clean.size();) {
            // The arrival fills exactly up to the threshold, at least one byte and at most what is
            // left of the frame: with threshold 14 and 3 waiting, 11 bytes arrive.
            const qsizetype n =
                std::clamp<qsizetype>(port.rThreshold() - port.waiting(), 1, clean.size() - at);
            feed(clean.constData() + at, n);
            at += n;
        }
        // A frame counts as shown only if exactly one value was shown while it arrived and the
        // frame decoded was the clean one.
        const bool shown = trace.shown == shownBefore + 1 && trace.decodedFrame == clean;
        if (firstShown < 0 && shown)
            firstShown = f;
        // Once a clean frame has been shown, every later one must be too.
        FUZZ_CHECK(firstShown < 0 || shown);
    }
    FUZZ_CHECK(firstShown >= 0 && firstShown < kFramesToRealign);
    // The last value on the display is the clean frame's reading.
    FUZZ_CHECK(display.value == "-12.34");
}

} // namespace pelmora::fuzz
