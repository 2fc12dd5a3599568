// The number a condition carries places its run on the summary graph; without one the
// condition is a category.
#include "measurement/condition_number.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(ConditionNumber, ANumberFirstAndAUnitWithoutDigitsAfterIt)
{
    const struct
    {
        const char16_t* condition;
        bool carriesOne;
        double value;
        const char16_t* unit;
    } cases[] = {
        {u"5Ω", true, 5, u"Ω"},
        {u"10 Ω", true, 10, u"Ω"},
        {u" 20Ω ", true, 20, u"Ω"},
        {u"2.5V", true, 2.5, u"V"},
        {u"１０Ω", true, 10, u"Ω"},           // full-width digits
        {u"２．５\u3000Ｖ", true, 2.5, u"V"}, // full-width point, blank and letter
        {u"100\u2126", true, 100, u"Ω"},      // the ohm sign is Ω
        {u"-3V", true, -3, u"V"},
        {u"\u22123V", true, -3, u"V"},
        {u".5A", true, 0.5, u"A"},
        {u"3回転", true, 3, u"回転"},
        {u"1kΩ", true, 1, u"kΩ"},
        {u"12", true, 12, u""},
        {u"LED", false, 0, u""},
        {u"速く回す", false, 0, u""},
        {u"豆電球 2個", false, 0, u""},
        {u"10Ω 2回目", false, 0, u""}, // a second number: not one to place by
        {u"1,000Ω", false, 0, u""},
        {u"1e3Ω", false, 0, u""},
        {u"", false, 0, u""},
        {u"Ω", false, 0, u""},
        {u"-", false, 0, u""},
        {u".", false, 0, u""},
    };
    for (const auto& c : cases) {
        const QString condition = QString::fromUtf16(c.condition);
        const std::optional<ConditionNumber> expected =
            c.carriesOne ? std::optional<ConditionNumber>({c.value, QString::fromUtf16(c.unit)})
                         : std::nullopt;
        EXPECT_EQ(conditionNumber(condition), expected) << condition.toStdString();
    }
}

} // namespace
} // namespace pelmora
