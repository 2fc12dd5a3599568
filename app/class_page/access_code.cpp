/*
 * Makes and checks class page access codes. makeAccessCode draws each of the kAccessCodeLength
 * characters uniformly from the alphabet, using the system random source. accessCodeMatches
 * compares a typed candidate with ASCII lower-case letters folded to upper case.
 */
#include "class_page/access_code.h"

#include <QRandomGenerator>

namespace pelmora {

QStringView accessCodeAlphabet()
{
    return u"23456789ABCDEFGHJKMNPQRSTUVWXYZ";
}

QString makeAccessCode()
{
    const QStringView alphabet = accessCodeAlphabet();
    QString code;
    code.reserve(kAccessCodeLength);
    for (int i = 0; i < kAccessCodeLength; ++i)
        code += alphabet[QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))];
    return code;
}

bool accessCodeMatches(QStringView candidate, QStringView code)
{
    // An empty code matches nothing, so an unset code never admits an empty candidate.
    if (code.isEmpty() || candidate.size() != code.size())
        return false;
    // Every character is looked at, whatever the first difference.
    char16_t difference = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = candidate[i].unicode();
        const char16_t upper = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        difference |= static_cast<char16_t>(upper ^ code[i].unicode());
    }
    return difference == 0;
}

} // namespace pelmora
