// The latest reading of one meter: the program's only record of it.
#pragma once

#include <QString>

namespace pelmora {

struct MeterSlot
{
    QString readingText;  // as the decoder returned it
    QString functionCode; // its first three characters
    double value = 0;     // the number from its fifth character on
};

} // namespace pelmora
