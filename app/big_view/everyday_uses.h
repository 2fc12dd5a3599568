// What the day's energy means in everyday things: a table of uses (an LED bulb of 7 W, a
// smartphone's charge of 15 Wh, ...) that the teacher may edit, and the sentence made from it,
// such as 「この電力量で LED電球(7 W)が 12 秒 点灯」.
//
// The table is plain text, one use a line: name, amount with its unit, phrase, separated by
// commas (or tabs). A power (W, kW) says how many seconds the energy keeps the thing going; an
// energy (Wh, kWh) how many times it does its job. Blank lines and lines starting with # are
// skipped. Full-width digits, letters and commas, as a Japanese input method types them, count
// as their plain forms.
#pragma once

#include <QString>
#include <vector>

namespace pelmora {

struct EverydayUse
{
    QString name;   // 「LED電球」
    double amount;  // as written: 7
    QString unit;   // "W", "kW", "Wh" or "kWh"
    QString phrase; // 「点灯」

    // A power lasts for seconds; an energy is counted in times.
    bool isPower() const;
    // Joules per second of a power, joules per time of an energy.
    double joulesPerStep() const;
    // How many seconds or times `joules` give.
    double steps(double joules) const;
    // 「7 W」
    QString amountText() const;

    bool operator==(const EverydayUse&) const = default;
};

// A line of the table that was left out, and why (in English, for the log).
struct SkippedLine
{
    int number; // from 1
    QString text;
    QString reason;
};

struct EverydayUsesTable
{
    std::vector<EverydayUse> uses; // in the table's order
    std::vector<SkippedLine> skipped;
};

EverydayUsesTable parseEverydayUses(const QString& text);

// The uses the program ships: an LED bulb, a smartphone's charge, a television, a hair dryer.
std::vector<EverydayUse> defaultEverydayUses();

// A number of seconds or times as the sentence gives it: whole from 10 on, one decimal from 1,
// two significant digits below.
QString stepsText(double steps);

// The sentence for `joules`: the first use whose number of seconds or times lies between 1 and
// 1000, else the one whose number comes nearest that range. Empty without uses, and for no
// energy or a negative one (a current the wrong way round).
QString everydaySentence(const std::vector<EverydayUse>& uses, double joules);

} // namespace pelmora
