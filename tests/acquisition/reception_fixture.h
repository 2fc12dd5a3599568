// A meter's port, decoder and display in memory, wired as the program wires them.
#pragma once

#include "acquisition/frame_decoder.h"
#include "acquisition/live_display.h"
#include "acquisition/receive_handler.h"
#include "fake_comm_control.h"
#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"

#include <array>
#include <map>
#include <vector>

namespace pelmora::test {

// Decodes through the decoding stages directly; can be told to fail.
class DirectDecoder : public FrameDecoder
{
public:
    // Every call is counted first. After that, a set failWith wins over replaceWith. Only when
    // neither is set are the bytes run through quorvel::decodeFrame, and any error it reports
    // becomes the reason text through quorvel::describe.
    std::optional<QString> decode(const QByteArray& frame, QString& why) override
    {
        ++calls;
        if (failWith) {
            why = *failWith;
            return std::nullopt;
        }
        if (replaceWith)
            return *replaceWith;
        // The frame's bytes are viewed as unsigned and passed to the decoding stage with their
        // count converted to std::size_t.
        const auto* data = reinterpret_cast<const std::uint8_t*>(frame.constData());
        const auto d = quorvel::decodeFrame({data, static_cast<std::size_t>(frame.size()), 0});
        if (d.error != quorvel::DecodeError::None) {
            why = QString::fromUtf8(quorvel::describe(d.error).data());
            return std::nullopt;
        }
        return QString::fromStdString(d.readingText);
    }
    // Counts failed and replaced decodings too, so tests compare it before and after feeding bytes
    // to tell whether a frame reached decoding at all.
    int calls = 0;
    std::optional<QString> failWith;
    std::optional<QString> replaceWith;
};

// Keeps, per meter, the last thing each display call was given, so a test can read what the
// handler showed after feeding bytes.
class RecordingDisplay : public LiveDisplay
{
public:
    void showValue(Meter meter, const QString& text) override { value[indexOf(meter)] = text; }
    void showCaptions(Meter meter, const FunctionCaptions& c) override
    {
        captions[indexOf(meter)] = c;
        // Counted apart from the captions themselves, so a test can tell captions left alone from
        // the same captions written again.
        ++captionWrites[indexOf(meter)];
    }
    void showDroppedFrames(Meter meter, long count, const QString& reason) override
    {
        dropped[indexOf(meter)] = count;
        // Only the latest reason is kept, and it is shared by both meters.
        lastReason = reason;
    }
    void showSilence(Meter meter, int secondsAgo) override
    {
        silentFor[indexOf(meter)] = secondsAgo;
    }
    // -1 marks a heard meter, the same value silentFor starts with.
    void showHeard(Meter meter) override { silentFor[indexOf(meter)] = -1; }
    void showPower(const QString& text) override { power = text; }
    void showEnergy(const QString& text, double wattSeconds) override
    {
        energy = text;
        energyTotal = wattSeconds;
    }

    // By indexOf(Meter).
    std::array<QString, 2> value;
    std::array<FunctionCaptions, 2> captions;
    // The braces zero-initialise the counts and the dropped totals below.
    std::array<int, 2> captionWrites{};
    std::array<long, 2> dropped{};
    std::array<int, 2> silentFor{-1, -1}; // the seconds shown while silent, -1 while heard
    QString lastReason;
    QString power;
    QString energy;
    double energyTotal = 0;
};

// Builds a frame from the display text and the annunciators lit, then copies its bytes into a
// QByteArray as the port would deliver them.
inline QByteArray frameBytes(const char* display, std::initializer_list<quorvel::Annunciator> lit)
{
    quorvel::FrameBuilder b;
    b.display(display);
    for (auto a : lit)
        b.on(a);
    const auto& f = b.frame();
    return QByteArray(reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size()));
}

} // namespace pelmora::test
