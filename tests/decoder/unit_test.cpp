// The UnitCode from the annunciators: the order of the tests, their thresholds and overwriting.
#include "frame_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct Annunciators
{
    std::uint8_t b1, b10, b11, b12, b13;
    const char* unit;
};

std::vector<std::uint8_t> frameWith(const Annunciators& a)
{
    auto f = test::toVector(test::frameOf(" 1.234", {}));
    f[0] = a.b1;
    f[9] = a.b10;
    f[10] = a.b11;
    f[11] = a.b12;
    f[12] = a.b13;
    return f;
}

TEST(UnitRecognition, Table)
{
    const Annunciators rows[] = {
        {0x10, 0xA0, 0xB0, 0xC0, 0xD4, "DCV"},
        {0x18, 0xA0, 0xB0, 0xC0, 0xD4, "ACV"},
        {0x1F, 0xA0, 0xB0, 0xC0, 0xD4, "ACV"}, // bits 0..2 of byte 1 ignored
        {0x17, 0xA0, 0xB0, 0xC0, 0xD4, "DCV"},
        {0x10, 0xA0, 0xB0, 0xC0, 0xD5, "DCV"}, // bit 0 of byte 13 either way
        {0x10, 0xA0, 0xB0, 0xC0, 0xD6, ""},    // V and Hz together: no test holds
        {0x10, 0xA1, 0xB0, 0xC0, 0xD4, "DIO"},
        {0x18, 0xA1, 0xB0, 0xC0, 0xD4, "DIO"}, // whatever byte 1 holds
        {0x10, 0xA1, 0xB8, 0xC0, 0xD4, "DCmV"}, // diode not looked at by the m tests
        {0x18, 0xA0, 0xB8, 0xC0, 0xD5, "ACmV"},
        {0x10, 0xA0, 0xB0, 0xC4, 0xD0, "OM"},
        {0x10, 0xA0, 0xB0, 0xC7, 0xD0, "OM"},
        {0x10, 0xA0, 0xB1, 0xC4, 0xD0, "BUZ"},
        {0x10, 0xA2, 0xB0, 0xC4, 0xD0, "kOM"},
        {0x10, 0xA0, 0xB2, 0xC4, 0xD0, "MOM"},
        {0x10, 0xA0, 0xB3, 0xC4, 0xD0, "OM"}, // byte 11 must be exactly 0xB2 for M
        {0x10, 0xA4, 0xB0, 0xC8, 0xD0, "nF"},
        {0x10, 0xA8, 0xB0, 0xC8, 0xD0, "uF"},
        {0x10, 0xA8, 0xB0, 0xCC, 0xD0, "uF"}, // Ω bit does not matter once F is lit
        {0x10, 0xA2, 0xB0, 0xC8, 0xD0, ""},
        {0x10, 0xA0, 0xB0, 0xC0, 0xD2, "Hz"},
        {0x10, 0xA2, 0xB0, 0xC0, 0xD2, "kHz"},
        {0x10, 0xA0, 0xB2, 0xC0, 0xD3, "MHz"},
        {0x10, 0xA4, 0xB0, 0xC0, 0xD2, "kHz"}, // kilo test is a threshold
        {0x10, 0xA0, 0xB4, 0xC0, 0xD2, "%"},   // Hz and MHz hold too; % comes last
        {0x10, 0xA0, 0xB4, 0xC0, 0xD0, "%"},
        {0x10, 0xA0, 0xB0, 0xC0, 0xD8, "DCA"},
        {0x18, 0xA0, 0xB0, 0xC0, 0xD9, "ACA"},
        {0x10, 0xA0, 0xB8, 0xC0, 0xD8, "DCmA"},
        {0x18, 0xA0, 0xBC, 0xC0, 0xD9, "ACmA"},
        {0x10, 0xA8, 0xB8, 0xC0, 0xD8, "DCuA"}, // A, mA and uA all hold: micro stands
        {0x18, 0xAC, 0xB0, 0xC0, 0xD9, "ACuA"},
        {0x10, 0xA0, 0xB0, 0xC0, 0xD0, ""},     // all dark
        {0x10, 0xA0, 0xB0, 0xC0, 0xDC, ""},     // A and V together
    };
    for (const Annunciators& a : rows) {
        const auto d = test::decodeBytes(frameWith(a));
        ASSERT_EQ(d.error, DecodeError::None);
        EXPECT_EQ(d.unitCode, a.unit) << std::hex << int(a.b1) << " " << int(a.b10) << " "
                                      << int(a.b11) << " " << int(a.b12) << " " << int(a.b13);
        EXPECT_EQ(d.displayText, std::string(" 1.234") + a.unit);
    }
}

TEST(UnitRecognition, ElementZeroReadOnlyForVoltageAndCurrent)
{
    // Lower bound 1 hides element 0: only frames whose voltage or current test holds fail.
    const Annunciators needByte1[] = {
        {0x10, 0xA0, 0xB0, 0xC0, 0xD4, ""}, {0x10, 0xA0, 0xB8, 0xC0, 0xD5, ""},
        {0x10, 0xA0, 0xB0, 0xC0, 0xD8, ""}, {0x10, 0xA8, 0xB0, 0xC0, 0xD9, ""}};
    const Annunciators noByte1[] = {{0x10, 0xA1, 0xB0, 0xC0, 0xD4, ""}, // DIO
                                    {0x10, 0xA2, 0xB0, 0xC4, 0xD0, ""},
                                    {0x10, 0xA0, 0xB0, 0xC0, 0xD2, ""},
                                    {0x10, 0xA0, 0xB0, 0xC0, 0xD0, ""}};
    // With lower bound 1 the caller's byte k sits at element k; element k holds what the
    // decoder takes for byte k + 1. Shift the frame so the annunciators land where read.
    auto shifted = [](const Annunciators& a) {
        auto f = frameWith(a);
        f.erase(f.begin()); // element 1 now holds byte 2, ..., element 13 holds byte 14
        f.push_back(0xE0);
        return f;
    };
    for (const auto& a : needByte1)
        EXPECT_EQ(test::decodeBytes(shifted(a), 1).error, DecodeError::SubscriptOutOfRange);
    for (const auto& a : noByte1)
        EXPECT_EQ(test::decodeBytes(shifted(a), 1).error, DecodeError::None);
}

} // namespace
} // namespace quorvel
