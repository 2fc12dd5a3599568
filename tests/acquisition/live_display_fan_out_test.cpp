// One stream of live readings to several displays: every write reaches each display attached,
// and a display attached later starts from what the others show, a silent meter's silence
// included.
#include "acquisition/function_codes.h"
#include "acquisition/live_display_fan_out.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Every write, in order, as one line.
class CallLog : public LiveDisplay
{
public:
    void showValue(Meter meter, const QString& text) override
    {
        write(QStringLiteral("value %1 %2").arg(numberOf(meter)).arg(text));
    }
    void showCaptions(Meter meter, const FunctionCaptions& c) override
    {
        write(QStringLiteral("captions %1 %2 %3").arg(numberOf(meter)).arg(c.name, c.unit));
    }
    void showDroppedFrames(Meter meter, long count, const QString&) override
    {
        write(QStringLiteral("dropped %1 %2").arg(numberOf(meter)).arg(count));
    }
    void showSilence(Meter meter, int secondsAgo) override
    {
        write(QStringLiteral("silent %1 %2").arg(numberOf(meter)).arg(secondsAgo));
    }
    void showHeard(Meter meter) override { write(QStringLiteral("heard %1").arg(numberOf(meter))); }
    void showPower(const QString& text) override { write(QStringLiteral("power ") + text); }
    void showEnergy(const QString& text, double wattSeconds) override
    {
        write(QStringLiteral("energy %1 %2").arg(text).arg(wattSeconds));
    }

    QStringList calls;
    std::function<void()> afterWrite;

private:
    void write(const QString& call)
    {
        calls << call;
        if (afterWrite)
            afterWrite();
    }
};

FunctionCaptions captions(const char* code)
{
    return *captionsFor(QString::fromLatin1(code));
}

// What the reception and the silence watch write over a while: meter 2 falls silent.
void someReadings(LiveDisplay& stream)
{
    stream.showValue(Meter::One, QStringLiteral("12"));
    stream.showCaptions(Meter::One, captions("DCV"));
    stream.showValue(Meter::Two, QStringLiteral("250"));
    stream.showCaptions(Meter::Two, captions("DmA"));
    stream.showDroppedFrames(Meter::Two, 1, QStringLiteral("short"));
    stream.showPower(QStringLiteral("3"));
    stream.showEnergy(QStringLiteral("8.33333333333333E-07"), 3);
    stream.showValue(Meter::One, QStringLiteral("12.5"));
    stream.showSilence(Meter::Two, 2);
    stream.showPower(QString());
    stream.showSilence(Meter::Two, 3);
}

TEST(LiveDisplayFanOut, EveryWriteReachesEveryDisplayAttachedInOrder)
{
    CallLog main, view;
    LiveDisplayFanOut stream(main);
    stream.attach(view);
    someReadings(stream);
    EXPECT_EQ(main.calls.size(), 11);
    EXPECT_EQ(view.calls, main.calls);

    stream.detach(view);
    EXPECT_FALSE(stream.isAttached(view));
    stream.showPower(QStringLiteral("4"));
    EXPECT_EQ(main.calls.back(), QStringLiteral("power 4"));
    EXPECT_EQ(view.calls.size(), 11) << "a detached display is left alone";
}

TEST(LiveDisplayFanOut, ADisplayAttachedLaterStartsFromWhatIsShownNow)
{
    CallLog main;
    LiveDisplayFanOut stream(main);
    CallLog early;
    stream.attach(early);
    EXPECT_TRUE(early.calls.isEmpty()) << "nothing shown yet, nothing to catch up";
    stream.detach(early);

    someReadings(stream);
    CallLog late;
    stream.attach(late);
    const QStringList now = {
        QStringLiteral("value 1 12.5"),
        QStringLiteral("captions 1 電\u3000圧 V"),
        QStringLiteral("value 2 250"),
        QStringLiteral("captions 2 電\u3000流 mA"),
        QStringLiteral("silent 2 3"), // its value is not shown as if it stood for now
        QStringLiteral("power "),
        QStringLiteral("energy 8.33333333333333E-07 3"),
    };
    EXPECT_EQ(late.calls, now);

    // Attached twice, it is written once.
    stream.attach(late);
    EXPECT_EQ(late.calls, now);
    stream.showValue(Meter::Two, QStringLiteral("251"));
    stream.showHeard(Meter::Two);
    EXPECT_EQ(late.calls.mid(now.size()), QStringList({"value 2 251", "heard 2"}));

    // A meter heard again is no longer silent for the next one.
    CallLog later;
    stream.attach(later);
    EXPECT_FALSE(later.calls.join(QLatin1Char('\n')).contains(QStringLiteral("silent")));
}

TEST(LiveDisplayFanOut, ADisplayMayGoAwayWhileAnotherIsWritten)
{
    CallLog main, view;
    LiveDisplayFanOut stream(main);
    stream.attach(view);
    // The main window's write closes the view, as a key or a box might.
    main.afterWrite = [&] { stream.detach(view); };
    stream.showPower(QStringLiteral("3"));
    EXPECT_EQ(main.calls, QStringList({"power 3"}));
    EXPECT_TRUE(view.calls.isEmpty());
}

} // namespace
} // namespace pelmora
