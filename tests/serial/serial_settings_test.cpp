#include "serial_settings.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(SerialSettings, ParsesTheLineSettingsText)
{
    const auto s = SerialSettings::parse(QStringLiteral("2400,N,8,1"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baudRate, 2400);
    EXPECT_EQ(s->parity, QSerialPort::NoParity);
    EXPECT_EQ(s->dataBits, QSerialPort::Data8);
    EXPECT_EQ(s->stopBits, QSerialPort::OneStop);

    const auto other = SerialSettings::parse(QStringLiteral(" 9600 , e , 7 , 1.5 "));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->baudRate, 9600);
    EXPECT_EQ(other->parity, QSerialPort::EvenParity);
    EXPECT_EQ(other->dataBits, QSerialPort::Data7);
    EXPECT_EQ(other->stopBits, QSerialPort::OneAndHalfStop);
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
