#include "serial_settings.h"

#include <QString>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(SerialSettings, ParsesTheLineSettingsText)
{
    const auto s = SerialSettings::parse(QStringLiteral("2400,N,8,1"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baudRate, 2400);
    EXPECT_EQ(s->parity, SerialSettings::Parity::None);
    EXPECT_EQ(s->dataBits, 8);
    EXPECT_EQ(s->stopBits, SerialSettings::StopBits::One);

    const auto other = SerialSettings::parse(QStringLiteral(" 9600 , e , 7 , 1.5 "));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->baudRate, 9600);
    EXPECT_EQ(other->parity, SerialSettings::Parity::Even);
    EXPECT_EQ(other->dataBits, 7);
    EXPECT_EQ(other->stopBits, SerialSettings::StopBits::OneAndHalf);
}

TEST(SerialSettings, RejectsMalformedTexts)
{
    for (const char* text :
         {"", "2400", "2400,N,8", "2400,N,8,1,1", "abc,N,8,1", "0,N,8,1", "-2400,N,8,1",
          "2400,X,8,1", "2400,N,9,1", "2400,N,4,1", "2400,N,8,3", "2400,,8,1"})
        EXPECT_FALSE(SerialSettings::parse(QString::fromLatin1(text))) << text;
}

} // namespace
} // namespace pelmora
