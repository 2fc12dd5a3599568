// The function codes the program knows: the captions shown for each, the two quantity names
// the power step looks for, and the factor that brings a current to amperes.
#pragma once

#include <QString>
#include <optional>

namespace pelmora {

struct FunctionCaptions
{
    QString name; // also what the power step compares
    QString unit;
    QString axisLabel;
};

// The captions of a function code, compared exactly; nullopt for codes the program does not name.
std::optional<FunctionCaptions> captionsFor(const QString& functionCode);

// The two names the power step looks for.
QString voltageName();
QString currentName();

// What a value of this function code is multiplied by for the power: the meter gives
// microamperes and milliamperes in their own unit; every other code is taken as it is (1).
double powerFactor(const QString& functionCode);

} // namespace pelmora
