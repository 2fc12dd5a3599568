// The number a run's condition carries, so that the lesson's summary graph can place the run by
// it: 「5Ω」, 「10 Ω」, 「2.5V」, 「１０Ω」. A condition without one (「LED」, 「速く回す」) is
// a category of its own.
#pragma once

#include <QString>
#include <optional>

namespace pelmora {

struct ConditionNumber
{
    double value = 0;
    QString unit; // what follows the number, blanks around it dropped; may be empty

    bool operator==(const ConditionNumber&) const = default;
};

// The condition read as a number and a unit: a number first (a sign, digits, a point; full-width
// forms as well), then, after any blanks, a unit without digits in it. nullopt for anything
// else: no number first, or a second number after it (「10Ω 2回目」).
std::optional<ConditionNumber> conditionNumber(const QString& condition);

} // namespace pelmora
