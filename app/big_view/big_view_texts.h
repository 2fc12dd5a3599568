// Everything the big view shows as text, as its handler decided it: the form only shows it.
#pragma once

#include <QString>
#include <array>

namespace pelmora {

struct BigMeterTexts
{
    QString name;       // the quantity, as the main window names it: 「電　圧」
    QString value;      // the main window's text; 「---」 while the meter is silent
    QString unit;       // 「V」
    QString silentNote; // 「12 秒前から受信なし」 while silent, else empty

    bool operator==(const BigMeterTexts&) const = default;
};

struct BigViewTexts
{
    std::array<BigMeterTexts, 2> meters; // meter 1, meter 2
    QString power;                       // the main window's text, W
    QString joules;                      // the day's energy
    QString wattHours;
    QString meaning; // 「この電力量で LED電球(7 W)が 12 秒 点灯」
    bool runGoes = false;
    QString remaining; // seconds left of the run

    bool operator==(const BigViewTexts&) const = default;
};

enum class BigViewTheme { Light, Dark };

} // namespace pelmora
