// The access code that begins every path of the class page: six characters a teacher can read
// aloud and a student can type on a tablet without asking twice. Letters and digits that are
// easily taken for each other (0 and O, 1, I and L) are left out.
#pragma once

#include <QString>
#include <QStringView>

namespace pelmora {

inline constexpr int kAccessCodeLength = 6;

// The characters a code is made of.
QStringView accessCodeAlphabet();

// A new code from the system's random source.
QString makeAccessCode();

// Whether `candidate` is `code`. Typed on a tablet the letters may come in lower case; the
// comparison takes as long for every candidate of the code's length.
bool accessCodeMatches(QStringView candidate, QStringView code);

} // namespace pelmora
