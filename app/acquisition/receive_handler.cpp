#include "acquisition/receive_handler.h"

#include "acquisition/frame_decoder.h"
#include "acquisition/function_codes.h"
#include "acquisition/live_display.h"
#include "serial/comm_control.h"
#include "text/number_text.h"

#include <QCoreApplication>

namespace pelmora {

ReceiveHandler::ReceiveHandler(Meter meter, CommControl& port, FrameDecoder& decoder,
                               MeterReading& reading, LiveDisplay& display,
                               std::function<void()> afterReading)
    : meter_(meter), port_(port), decoder_(decoder), reading_(reading), display_(display),
      afterReading_(std::move(afterReading))
{}

void ReceiveHandler::onComm()
{
    if (port_.commEvent() != CommEvent::Receive)
        return;

    const QByteArray bytes = port_.input();

    // Resynchronising: the bytes are taken one at a time, in the order they came, and dropped
    // up to and including one that ends a frame (0xE? in its high nibble); the next 14 bytes
    // are the next frame. Counting 14 bytes from wherever an event happened to come instead
    // would, with a handler a steady few bytes behind the line, drop the same bytes of every
    // frame and miss every frame start for as long as the meter sends.
    if (state_ == State::Resynchronising) {
        if (!bytes.isEmpty() && isFrameEnd(static_cast<unsigned char>(bytes.back()))) {
            port_.setInputLen(kFrameLength);
            port_.setRThreshold(kAligned);
            state_ = State::Aligned;
        }
        return;
    }

    // Byte 1 of a frame is 0x1?. Byte 2 (0x2?) is not accepted: taking a frame one byte off
    // would decode garbage and keep the port misaligned.
    if (bytes.isEmpty())
        return;
    if (!isFrameStart(static_cast<unsigned char>(bytes.front()))) {
        port_.setInBufferCount(0);
        port_.setInputLen(1);
        port_.setRThreshold(kResynchronising);
        state_ = State::Resynchronising;
        return;
    }
    if (bytes.size() < kFrameLength) {
        drop(QCoreApplication::translate("ReceiveHandler", "フレームが短すぎます(%1バイト)")
                 .arg(bytes.size()));
        return;
    }

    QString why;
    const std::optional<QString> text = decoder_.decode(bytes, why);
    if (!text) {
        drop(why);
        return;
    }
    // The number runs from the fifth character to the line end.
    const std::optional<double> value = strictNumber(text->mid(4).toStdString());
    if (!value) {
        drop(QCoreApplication::translate("ReceiveHandler", "「%1」に数値がありません")
                 .arg(text->trimmed()));
        return;
    }

    reading_.readingText = *text;
    reading_.value = *value;
    display_.showValue(meter_, QString::fromStdString(generalText(*value)));
    reading_.functionCode = text->left(3);
    if (const auto captions = captionsFor(reading_.functionCode)) {
        reading_.name = captions->name;
        reading_.axisLabel = captions->axisLabel;
        display_.showCaptions(meter_, *captions);
    }
    if (afterReading_)
        afterReading_();
}

void ReceiveHandler::drop(const QString& why)
{
    ++dropped_;
    display_.showDroppedFrames(meter_, dropped_, why);
}

} // namespace pelmora
