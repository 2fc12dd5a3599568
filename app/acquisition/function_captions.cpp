/*
 * Maps a function code to the quantity's name, its unit and an axis label built from the two, for
 * the codes the program names.
 */
#include "acquisition/function_captions.h"

#include <QCoreApplication>

namespace pelmora {

QString voltageName()
{
    // Two characters with an ideographic space between them; the resistance name is spaced the
    // same way.
    return QStringLiteral("電\u3000圧");
}

QString currentName()
{
    return QStringLiteral("電\u3000流");
}

std::optional<FunctionCaptions> captionsFor(const QString& code)
{
    const QString voltage = voltageName();
    const QString current = currentName();
    const QString resistance = QStringLiteral("抵\u3000抗");
    const QString capacitance = QStringLiteral("電気容量");
    // The comparison is exact and case-sensitive, so dcv, or DCV with a trailing space, yields
    // nullopt.
    if (code == u"DCV")
        return FunctionCaptions{voltage, QStringLiteral("V"), voltage + QStringLiteral(" [V]")};
    if (code == u"OHM")
        return FunctionCaptions{resistance, QStringLiteral("\u03A9"),
                                resistance + QStringLiteral(" [\u03A9]")};
    // The decoder gives capacitance in nanofarads, so that is the unit shown.
    if (code == u"CAP")
        return FunctionCaptions{capacitance, QStringLiteral("nF"),
                                capacitance + QStringLiteral(" [nF]")};
    // All three current codes share one name and differ only in the unit. For example, DuA gives
    // μA and an axis label of the current name followed by [μA].
    if (code == u"DuA")
        return FunctionCaptions{current, QStringLiteral("\u03BCA"),
                                current + QStringLiteral(" [\u03BCA]")};
    if (code == u"DmA")
        return FunctionCaptions{current, QStringLiteral("mA"), current + QStringLiteral(" [mA]")};
    if (code == u"DCA")
        return FunctionCaptions{current, QStringLiteral("A"), current + QStringLiteral(" [A]")};
    return std::nullopt;
}

} // namespace pelmora
