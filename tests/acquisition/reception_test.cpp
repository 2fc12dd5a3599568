// Frame reception: alignment, resynchronisation, decoding and what a reading shows.
#include "reception_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

using quorvel::Annunciator;
using test::frameBytes;

class Reception : public ::testing::Test
{
protected:
    Reception()
    {
        QObject::connect(&port, &CommControl::comm, [this] { handler.onComm(); });
    }

    test::FakeCommControl port;
    test::DirectDecoder decoder;
    test::RecordingDisplay display;
    MeterReading slot;
    int powerSteps = 0;
    ReceiveHandler handler{Meter::Two, port, decoder, slot, display, [this] { ++powerSteps; }};
};

TEST_F(Reception, AcceptedFrameFillsSlotValueAndCaptions)
{
    port.feed(frameBytes("-12.34", {Annunciator::Ampere, Annunciator::Milli}));
    EXPECT_EQ(slot.readingText, "DmA,-1.234E+1\r\n");
    EXPECT_EQ(slot.functionCode, "DmA");
    EXPECT_DOUBLE_EQ(slot.value, -12.34);
    EXPECT_EQ(slot.name, "電\u3000流"); // what the power step judges by
    EXPECT_EQ(display.value[1], "-12.34");
    EXPECT_EQ(display.captions[1].name, "電\u3000流");
    EXPECT_EQ(display.captions[1].unit, "mA");
    EXPECT_EQ(display.captions[1].axisLabel, "電\u3000流 [mA]");
    EXPECT_EQ(powerSteps, 1);
    EXPECT_EQ(port.rThreshold(), ReceiveHandler::kAligned);
}

TEST_F(Reception, CaptionsOfEveryFunction)
{
    struct Row
    {
        const char* display;
        std::vector<Annunciator> lit;
        const char* name;
        const char* unit;
        const char* axis;
        const char* value;
    };
    using A = Annunciator;
    const Row rows[] = {
        {" 12.00", {A::Volt}, "電\u3000圧", "V", "電\u3000圧 [V]", "12"},
        {" 1.234", {A::Ohm, A::Kilo}, "抵\u3000抗", "\u03A9", "抵\u3000抗 [\u03A9]", "1234"},
        {" 0.470", {A::Farad, A::Micro}, "電気容量", "nF", "電気容量 [nF]", "470"},
        {" 123.4", {A::Ampere, A::Micro}, "電\u3000流", "\u03BCA", "電\u3000流 [\u03BCA]", "123.4"},
        {" 1.500", {A::Ampere}, "電\u3000流", "A", "電\u3000流 [A]", "1.5"},
    };
    for (const Row& r : rows) {
        quorvel::FrameBuilder b;
        b.display(r.display);
        for (A a : r.lit)
            b.on(a);
        const auto& f = b.frame();
        port.feed(QByteArray(reinterpret_cast<const char*>(f.data()), 14));
        EXPECT_EQ(display.captions[1].name, QString::fromUtf8(r.name)) << r.display;
        EXPECT_EQ(display.captions[1].unit, QString::fromUtf8(r.unit)) << r.display;
        EXPECT_EQ(display.captions[1].axisLabel, QString::fromUtf8(r.axis)) << r.display;
        EXPECT_EQ(display.value[1], r.value) << r.display;
    }
}

TEST_F(Reception, CodeOutsideTheTableChangesValueButNoCaption)
{
    port.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    port.feed(frameBytes(" 1.234", {Annunciator::Volt, Annunciator::AC}));
    EXPECT_EQ(slot.functionCode, "ACV");
    EXPECT_EQ(display.value[1], "1.234");
    EXPECT_EQ(display.captions[1].name, "電\u3000圧");
    EXPECT_EQ(slot.name, "電\u3000圧");
    EXPECT_EQ(display.captionWrites[1], 1);
    EXPECT_EQ(powerSteps, 2); // meter 2's power step runs all the same
}

TEST_F(Reception, ResynchronisesAfterBadFirstBytes)
{
    const QByteArray good = frameBytes(" 1.234", {Annunciator::Volt});
    for (char first : {'\x0F', '\x20', '\x21', '\xE0'}) {
        SCOPED_TRACE(int(static_cast<unsigned char>(first)));
        const int before = decoder.calls;
        // A frame one byte off: rejected, everything waiting discarded.
        port.feed(first + good.left(13));
        EXPECT_EQ(port.rThreshold(), ReceiveHandler::kResynchronising);
        EXPECT_EQ(port.waiting(), 0);
        // Bytes are dropped one by one, even a valid frame start, up to one that ends a
        // frame; the port is then aligned again.
        port.feed(good.left(13));
        EXPECT_EQ(port.rThreshold(), ReceiveHandler::kResynchronising);
        port.feed(good.right(1));
        EXPECT_EQ(port.rThreshold(), ReceiveHandler::kAligned);
        EXPECT_EQ(decoder.calls, before);
        // Only the next 14 bytes form a frame.
        port.feed(good);
        EXPECT_EQ(decoder.calls, before + 1);
        EXPECT_EQ(slot.readingText, "DCV, 1.234E+0\r\n");
    }
}

// A handler behind the line sees the bytes of a frame a few at a time, back to back. Whatever
// the pieces and their phase, the port finds the frames again; counting 14 bytes from any event
// instead would, with two bytes to every event and an odd phase, miss every frame start for
// ever.
TEST_F(Reception, ResynchronisationFindsTheFramesWhateverPiecesTheBytesComeIn)
{
    const QByteArray good = frameBytes(" 1.234", {Annunciator::Volt});
    for (const int piece : {1, 2, 3, 5, 14, 20}) {
        for (const int offset : {1, 2, 3, 7}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << piece << ", offset " << offset);
            const int before = decoder.calls;
            port.feed(good.mid(offset) + good.left(offset)); // one frame, its bytes rotated
            ASSERT_EQ(port.rThreshold(), ReceiveHandler::kResynchronising);
            QByteArray stream;
            for (int frame = 0; frame < 4; ++frame)
                stream += good;
            stream = stream.mid(offset);
            for (qsizetype at = 0; at < stream.size(); at += piece)
                port.feed(stream.mid(at, piece));
            EXPECT_GE(decoder.calls, before + 2);
            EXPECT_EQ(port.rThreshold(), ReceiveHandler::kAligned);
            port.setInBufferCount(0);
        }
    }
}

TEST_F(Reception, BurstOfFramesIsDecodedAndSurplusKept)
{
    const QByteArray f1 = frameBytes(" 1.000", {Annunciator::Volt});
    const QByteArray f2 = frameBytes(" 2.000", {Annunciator::Volt});
    const QByteArray f3 = frameBytes(" 3.000", {Annunciator::Volt});
    port.feed(f1 + f2 + f3 + f2.left(6));
    EXPECT_EQ(decoder.calls, 3);
    EXPECT_EQ(display.value[1], "3");
    EXPECT_EQ(port.waiting(), 6); // the surplus waits for the rest of its frame
    port.feed(f2.mid(6));
    EXPECT_EQ(display.value[1], "2");
    EXPECT_EQ(port.waiting(), 0);
}

TEST_F(Reception, OtherEventsAreIgnored)
{
    port.setRThreshold(100); // keep the bytes waiting
    port.feed(frameBytes(" 1.000", {Annunciator::Volt}));
    port.raiseOther(CommEvent::LineChange);
    EXPECT_EQ(port.waiting(), 14);
    EXPECT_EQ(decoder.calls, 0);
}

TEST_F(Reception, UndecodableFramesAreDroppedAndCounted)
{
    port.feed(frameBytes(" 12.00", {Annunciator::Volt}));
    ASSERT_EQ(powerSteps, 1);
    const MeterReading before = slot;

    decoder.failWith = QStringLiteral("component not registered");
    port.feed(frameBytes(" 5.000", {Annunciator::Volt}));
    EXPECT_EQ(display.dropped[1], 1);
    EXPECT_EQ(display.lastReason, "component not registered");

    decoder.failWith.reset();
    decoder.replaceWith = QStringLiteral("DCV,23.4DCE+3\r\n"); // digit 1 unrecognised
    port.feed(frameBytes(" 5.000", {Annunciator::Volt}));
    EXPECT_EQ(display.dropped[1], 2);

    EXPECT_EQ(slot.readingText, before.readingText);
    EXPECT_EQ(slot.functionCode, before.functionCode);
    EXPECT_EQ(slot.value, before.value);
    EXPECT_EQ(display.value[1], "12");
    EXPECT_EQ(powerSteps, 1);
    EXPECT_EQ(handler.droppedFrames(), 2);
    EXPECT_EQ(port.rThreshold(), ReceiveHandler::kAligned);
}

TEST_F(Reception, ShortDecodingErrorFromTheComponentIsDropped)
{
    // A frame whose digit byte is below its subtrahend makes the call fail.
    QByteArray f = frameBytes(" 5.000", {Annunciator::Volt});
    f[5] = 0x1F;
    port.feed(f);
    EXPECT_EQ(display.dropped[1], 1);
    EXPECT_EQ(display.lastReason, "overflow");
    EXPECT_TRUE(slot.readingText.isEmpty());
}

} // namespace
} // namespace pelmora
