/*
 * Reads the teacher's table of everyday uses into EverydayUse values and picks one of them to
 * describe an amount of energy. parseEverydayUses normalises each line, splits it into three
 * fields and checks the amount through readAmount, which matches the unit against kUnits; each
 * refused line is kept with its reason. everydaySentence turns the joules into seconds or times
 * for every use through joulesPerStep, scores how far that count lies from 1 to 1000, and builds
 * the sentence from the winner with stepsText.
 */
#include "big_view/everyday_uses.h"

#include "big_view/energy_texts.h"
#include "text/number_text.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace pelmora {
namespace {

struct Unit
{
    const char* text;
    double joules; // per second or per time
    // True for W and kW, whose count is in seconds; false for Wh and kWh, counted in times.
    bool power;
};

// Matched without regard to case, written back as here.
constexpr Unit kUnits[] = {
    {"W", 1.0, true},
    {"kW", 1000.0, true},
    {"Wh", 3600.0, false},
    {"kWh", 3.6e6, false},
};

// Returns the first entry that matches; null for any other text, the empty one included.
const Unit* unitNamed(const QString& text)
{
    for (const Unit& unit : kUnits)
        if (text.compare(QLatin1String(unit.text), Qt::CaseInsensitive) == 0)
            return &unit;
    return nullptr;
}

const Unit* unitOf(const EverydayUse& use)
{
    return unitNamed(use.unit);
}

// "7 W", "7W", "15 Wh": a number, then its unit.
std::optional<std::pair<double, const Unit*>> readAmount(const QString& field)
{
    // Walks back over trailing letters to find where the unit starts, so the blank before it is
    // optional. For "15 Wh", split stops at 3, leaving "15 " and "Wh".
    qsizetype split = field.size();
    while (split > 0 && field[split - 1].isLetter())
        --split;
    const Unit* unit = unitNamed(field.mid(split).trimmed());
    if (unit == nullptr)
        return std::nullopt;
    const std::optional<double> number = strictNumber(field.left(split).trimmed().toStdString());
    // Zero, negatives, NaN and infinities are refused; the !(> 0) form turns away NaN as well.
    if (!number || !std::isfinite(*number) || !(*number > 0))
        return std::nullopt;
    return std::pair{*number, unit};
}

// How far a number lies outside 1 to 1000, by orders of magnitude.
double distanceFromRange(double steps)
{
    // A zero or negative count is infinitely far away. 0.01 is 2 orders below the range, and 50000
    // is log10(50), about 1.7, above it.
    if (steps < 1)
        return steps > 0 ? -std::log10(steps) : std::numeric_limits<double>::infinity();
    if (steps > 1000)
        return std::log10(steps / 1000);
    return 0;
}

} // namespace

bool EverydayUse::isPower() const
{
    const Unit* u = unitOf(*this);
    // A unit missing from kUnits counts as a power, with joulesPerStep taking the amount as plain
    // joules.
    return u == nullptr || u->power;
}

double EverydayUse::joulesPerStep() const
{
    const Unit* u = unitOf(*this);
    // 15 Wh gives 15 × 3600 = 54000 joules per charge, and 7 W gives 7 joules per second.
    return amount * (u != nullptr ? u->joules : 1.0);
}

double EverydayUse::steps(double joules) const
{
    return joules / joulesPerStep();
}

QString EverydayUse::amountText() const
{
    return QString::fromStdString(generalText(amount)) + QLatin1Char(' ') + unit;
}

EverydayUsesTable parseEverydayUses(const QString& text)
{
    EverydayUsesTable table;
    QString all = text;
    // Without this, a byte-order mark would stick to the first line's name.
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Numbers count every line, blank and comment lines too, so they match the line numbers
        // shown in an editor.
        const int number = static_cast<int>(i + 1);
        // raw keeps the line as written for the skip log; line is the form that is parsed.
        const QString raw = lines[i].trimmed();
        // Full-width forms (７ Ｗ，) are the plain ones; ideographic blanks trim as well.
        const QString line = raw.normalized(QString::NormalizationForm_KC).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        auto skip = [&](const char* reason) {
            table.skipped.push_back({number, raw, QString::fromLatin1(reason)});
        };
        QStringList fields = line.split(QLatin1Char(','));
        // Tabs are tried only when the line has no comma at all, so a tab-separated line with a
        // comma in its phrase gets no three fields and is skipped.
        if (fields.size() == 1)
            fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            skip("not three fields (name, amount with W or Wh, phrase) separated by commas");
            continue;
        }
        for (QString& field : fields)
            field = field.trimmed();
        if (fields[0].isEmpty()) {
            skip("no name");
            continue;
        }
        const auto amount = readAmount(fields[1]);
        if (!amount) {
            skip("the amount is not a positive number with W, kW, Wh or kWh");
            continue;
        }
        if (fields[2].isEmpty()) {
            skip("no phrase");
            continue;
        }
        // The unit is stored as kUnits spells it, so "kwh" in the file becomes "kWh".
        table.uses.push_back({fields[0], amount->first, QString::fromLatin1(amount->second->text),
                              fields[2]});
    }
    return table;
}

std::vector<EverydayUse> defaultEverydayUses()
{
    return {
        {QStringLiteral("LED電球"), 7, QStringLiteral("W"), QStringLiteral("点灯")},
        {QStringLiteral("スマートフォン"), 15, QStringLiteral("Wh"), QStringLiteral("充電")},
        {QStringLiteral("テレビ"), 100, QStringLiteral("W"), QStringLiteral("映る")},
        {QStringLiteral("ヘアドライヤー"), 1200, QStringLiteral("W"), QStringLiteral("動く")},
    };
}

QString stepsText(double steps)
{
    if (!std::isfinite(steps))
        return {};
    // 12.4 becomes 12, 3.46 becomes 3.5, and 0.0714 becomes 0.071.
    if (std::fabs(steps) >= 10)
        return QString::fromStdString(generalText(std::round(steps)));
    if (std::fabs(steps) >= 1)
        return QString::fromStdString(generalText(std::round(steps * 10) / 10));
    // Two significant digits: 0.071, 0.0012.
    return QString::fromStdString(generalText(roundedToSignificant(steps, 2)));
}

QString everydaySentence(const std::vector<EverydayUse>& uses, double joules)
{
    // The negated test also turns away NaN.
    if (uses.empty() || !(joules > 0) || !std::isfinite(joules))
        return {};
    const EverydayUse* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const EverydayUse& use : uses) {
        // For 1000 J, the LED bulb of 7 W gives about 142.9 seconds, which is distance 0. It is
        // chosen at once and shown as 143.
        const double distance = distanceFromRange(use.steps(joules));
        // The first in the table wins a tie: the teacher orders the lines by preference.
        if (best == nullptr || distance < bestDistance) {
            best = &use;
            bestDistance = distance;
        }
        // A use inside the range can't be beaten, because a later use must be strictly nearer to
        // replace it.
        if (distance == 0)
            break;
    }
    const QString count = stepsText(best->steps(joules));
    // Powers are counted in seconds (秒), energies in times (回).
    const QString step = best->isPower() ? QStringLiteral("秒") : QStringLiteral("回");
    return QStringLiteral("この電力量で %1(%2)が %3 %4 %5")
        .arg(best->name, best->amountText(), count, step, best->phrase);
}

} // namespace pelmora
