// DisplayText -> ReadingText, function by function and for every place of the point.
#include "frame_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Normalize, Table)
{
    // One DisplayText, digits followed by a unit code, and the ReadingText body expected from it
    // without the trailing CR LF.
    struct Row
    {
        const char* display;
        const char* body;
    };
    // The bodies show that the templates work by position. For the mV template, " 123.4" supplies
    // characters 1, 2, 3 and 5 around a fixed point, so "-1.234ACmV" gives "1..24". A text shorter
    // than six characters, such as "DCV", gives a shorter body. Unsigned functions put a space
    // where a minus would go.
    const Row rows[] = {
        // Worked examples.
        {"-12.34DCV", "DCV,-1.234E+1"},
        {" 123.4DCmV", "DCV, 1.234E-1"},
        {" 1.234kOM", "OHM, 1.234E+3"},
        {" 12.34kHz", "FRQ, 1.234E+4"},
        {"-12.34DCmA", "DmA,-1.234E+1"},
        {"-123.4ACV", "ACV, 1.234E+2"},
        // Every point position of DC volts.
        {" 1234DCV", "DCV, 1.234E+3"},
        {" 1.234DCV", "DCV, 1.234E+0"},
        {" 12.34DCV", "DCV, 1.234E+1"},
        {" 123.4DCV", "DCV, 1.234E+2"},
        {" 1.234ACV", "ACV, 1.234E+0"},
        {" 1234ACV", "ACV, 1.234E+3"},
        {"-1.234ACmV", "ACV, 1..24E-1"},
        {" 123.4OM", "OHM, 1.234E+2"},
        {" 12.34kOM", "OHM, 1.234E+4"},
        {" 123.4kOM", "OHM, 1.234E+5"},
        {" 3.456MOM", "OHM, 3.456E+6"},
        {" 34.56MOM", "OHM, 3.456E+7"},
        {" 0.512DIO", "DIO, 0.512E+0"},
        {" 123.4BUZ", "BUZ, 1.234E+2"},
        {" 1.234nF", "CAP, 1.234E+0"},
        {" 12.34nF", "CAP, 1.234E+1"},
        {" 123.4nF", "CAP, 1.234E+2"},
        {" 0.470uF", "CAP, 0.470E+3"},
        {" 050.0%", "%dt, 0.500E+2"},
        {" 1.234Hz", "FRQ, 1.234E+0"},
        {" 123.4Hz", "FRQ, 1.234E+2"},
        {" 1.234MHz", "FRQ, 1.234E+6"},
        {" 12.34MHz", "FRQ, 12.34E+6"},
        {"-0.123DCA", "DCA,-0.123E+0"},
        {" 12.34DCA", "DCA, 1.234E+1"},
        {"-12.34ACA", "ACA, 1.234E+1"},
        {" 1.234ACA", "ACA, 1.234E+0"},
        {" 12.34ACmA", "AmA, 1.234E+1"},
        {" 123.4ACmA", "AmA, 1.234E+2"},
        {" 123.4DCmA", "DmA, 1.234E+2"},
        {" 1234DCuA", "DuA, 1.234E+3"},
        {" 123.4DCuA", "DuA, 1.234E+2"},
        {" 1.234DCuA", "DuA, 1..23E+3"},
        {"-123.4ACuA", "AuA, 1.234E+2"},
        {" 1234ACuA", "AuA, 1.234E+3"},
        // Over-range displays.
        {" 4.050DCV", "DCV, 4.050E+0"},
        {" 40.50kOM", "OHM, 4.050E+4"},
        // Shapes the templates are not written for.
        {"-12.34DCmV", "DCV,-1.2.4E-1"},
        {"234DCV", "DCV,23.4DCE+3"},
        {"DCV", "DCV,DC.VE+3"},
        // Nothing recognised.
        {" 1234", ""},
        {"", ""},
        {" 1.234XYZ", ""},
    };
    // Each expectation gets "\r\n" appended, so a display that nothing recognises still yields the
    // bare line ending; the display is printed when a row fails.
    for (const Row& r : rows)
        EXPECT_EQ(normalize(r.display), std::string(r.body) + "\r\n") << '"' << r.display << '"';
}

TEST(Normalize, UnsignedFunctionsNeverCarryAMinus)
{
    // Each unsigned unit code follows a negative display. The body must keep its 13 characters,
    // with ", " at positions 3 and 4, and must have no minus anywhere.
    for (const char* unit : {"ACV", "OM", "kOM", "MOM", "BUZ", "nF", "uF", "%", "Hz", "kHz", "ACA",
                             "ACmA", "ACuA"}) {
        const auto text = normalize(std::string("-1.234") + unit);
        EXPECT_EQ(text.find('-'), std::string::npos) << unit;
        EXPECT_EQ(text.substr(3, 2), ", ") << unit;
        // 15 is the 13-character body plus CR LF.
        EXPECT_EQ(text.size(), 15U) << unit;
    }
}

TEST(Normalize, ReadingTextEndsWithCrLfAndNoOtherControl)
{
    // Through the whole pipeline, over every function and point position.
    using A = Annunciator;
    // Annunciator sets that cover every function, including the milli, kilo, mega, nano and micro
    // prefixes, diode and buzzer.
    const std::vector<std::vector<A>> functions = {
        {A::Volt},        {A::Volt, A::Milli}, {A::Volt, A::AC},  {A::Ohm},
        {A::Ohm, A::Kilo}, {A::Ohm, A::Mega},  {A::Farad, A::Nano}, {A::Farad, A::Micro},
        {A::Hertz},       {A::Ampere},         {A::Ampere, A::Milli}, {A::Ampere, A::Micro},
        {A::Percent},     {A::Volt, A::Diode}, {A::Ohm, A::Buzzer}};
    for (const auto& lit : functions) {
        // Four point positions, both signed and unsigned, and " 4.0L0", the over-range display.
        for (const char* display : {"-1234", " 1.234", " 12.34", "-123.4", " 4.0L0"}) {
            FrameBuilder b;
            ASSERT_TRUE(b.display(display));
            for (A a : lit)
                b.on(a);
            // The frame goes through the whole decoder, not normalize alone, so the digit and unit
            // stages feed the text that is checked.
            const auto d = test::decodeFrame14(b.frame());
            ASSERT_EQ(d.error, DecodeError::None);
            ASSERT_GE(d.readingText.size(), 2U);
            EXPECT_EQ(d.readingText.substr(d.readingText.size() - 2), "\r\n");
            // Every character before the final CR LF must be at least a space.
            for (std::size_t i = 0; i + 2 < d.readingText.size(); ++i)
                EXPECT_GE(static_cast<unsigned char>(d.readingText[i]), 0x20);
        }
    }
}

} // namespace
} // namespace quorvel
