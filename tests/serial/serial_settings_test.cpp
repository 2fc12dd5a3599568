/*
 * Checks that SerialSettings::parse reads the comma-separated baud rate, parity letter, data bits
 * and stop bits, and that text() writes them back in one compact form. Malformed texts must give
 * an empty result rather than settings.
 */
#include "serial/serial_settings.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(SerialSettings, ParsesTheLineSettingsText)
{
    using Parity = SerialSettings::Parity;
    using StopBits = SerialSettings::StopBits;
    const auto s = SerialSettings::parse(QStringLiteral("2400,N,8,1"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (SerialSettings{2400, Parity::None, 8, StopBits::One}));
    EXPECT_EQ(s->text(), QStringLiteral("2400,N,8,1"));

    // Spaces around each field and a lowercase parity letter are accepted; text() gives back the
    // compact uppercase form.
    const auto other = SerialSettings::parse(QStringLiteral(" 9600 , e , 5 , 1.5 "));
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, (SerialSettings{9600, Parity::Even, 5, StopBits::OneAndHalf}));
    EXPECT_EQ(other->text(), QStringLiteral("9600,E,5,1.5"));

    for (const char* text : {"300,O,7,2", "19200,M,6,1", "4800,S,8,1.5"})
        EXPECT_EQ(SerialSettings::parse(QString::fromLatin1(text))->text(),
                  QString::fromLatin1(text));
}

TEST(SerialSettings, RejectsMalformedTexts)
{
    // Each text fails for one reason: a wrong field count, a zero, negative or non-numeric rate,
    // an unknown or empty parity, data bits outside 5 to 8 or with a leading zero, or stop bits of
    // 3.
    for (const char* text :
         {"", "2400", "2400,N,8", "2400,N,8,1,1", "abc,N,8,1", "0,N,8,1", "-2400,N,8,1",
          "2400,X,8,1", "2400,N,9,1", "2400,N,4,1", "2400,N,08,1", "2400,N,8,3", "2400,,8,1"})
        EXPECT_FALSE(SerialSettings::parse(QString::fromLatin1(text))) << text;
}

} // namespace
} // namespace pelmora
