// The latest reading of one meter, as its receive handler last showed it: the program's only
// record of it. The power step and the timed run read it; nothing reads it back from a screen.
#pragma once

#include <QString>

namespace pelmora {

struct MeterReading
{
    QString readingText;  // as the decoder returned it
    QString functionCode; // its first three characters
    double value = 0;     // the number from its fifth character on
    // The quantity name last shown for the meter; it changes only with a code the program
    // names, and is empty before the first. The power step judges by it.
    QString name;
    // The axis label shown with it, likewise: what a run calls the meter's column.
    QString axisLabel;
};

} // namespace pelmora
