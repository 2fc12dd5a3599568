#include "measurement/condition_number.h"

#include <QRegularExpression>
#include <cmath>

namespace pelmora {

std::optional<ConditionNumber> conditionNumber(const QString& condition)
{
    // Compatibility forms to their plain ones: full-width digits, point and sign, the ideographic
    // space, the ohm sign (U+2126) to Ω and the micro sign to μ.
    QString text = condition.normalized(QString::NormalizationForm_KC).trimmed();
    // The minus sign of typeset text is a minus too.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    static const QRegularExpression numberAndUnit(
        QStringLiteral("^([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))\\s*(\\D*)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = numberAndUnit.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return ConditionNumber{value, match.captured(2).trimmed()};
}

} // namespace pelmora
