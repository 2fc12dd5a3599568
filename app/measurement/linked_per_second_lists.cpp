/*
 * Forwards each call to whatever PerSecondLists the provider returns at that moment, calling the
 * provider anew every time. With no provider set, reads give an empty string or list and writes
 * are dropped.
 */
#include "measurement/linked_per_second_lists.h"

namespace pelmora {

QString LinkedPerSecondLists::powerHeader() const
{
    return provider_ ? provider_().powerHeader() : QString();
}

QString LinkedPerSecondLists::data1Header() const
{
    return provider_ ? provider_().data1Header() : QString();
}

QString LinkedPerSecondLists::data2Header() const
{
    return provider_ ? provider_().data2Header() : QString();
}

QStringList LinkedPerSecondLists::powerEntries() const
{
    return provider_ ? provider_().powerEntries() : QStringList();
}

QStringList LinkedPerSecondLists::data1Entries() const
{
    return provider_ ? provider_().data1Entries() : QStringList();
}

QStringList LinkedPerSecondLists::data2Entries() const
{
    return provider_ ? provider_().data2Entries() : QStringList();
}

void LinkedPerSecondLists::selectRow(int row)
{
    if (provider_)
        provider_().selectRow(row);
}

void LinkedPerSecondLists::clearLists()
{
    if (provider_)
        provider_().clearLists();
}

// The three texts are passed on in the same order, and the provider decides which window receives
// them.
void LinkedPerSecondLists::appendSample(const QString& data1, const QString& data2,
                                        const QString& power)
{
    if (provider_)
        provider_().appendSample(data1, data2, power);
}

} // namespace pelmora
