// The functions the program names: quantity, unit and axis label for each function code.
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

} // namespace pelmora
