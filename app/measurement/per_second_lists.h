// The per-second window as the run and the save use it: its three lists and their column headers.
#pragma once

#include <QString>
#include <QStringList>

namespace pelmora {

class PerSecondLists
{
public:
    virtual ~PerSecondLists() = default;

    virtual QString powerHeader() const = 0; // Text3
    virtual QString data1Header() const = 0; // txtData1Name
    virtual QString data2Header() const = 0; // txtData2Name

    virtual QStringList powerEntries() const = 0; // lstPowerList
    virtual QStringList data1Entries() const = 0; // lstData1List
    virtual QStringList data2Entries() const = 0; // lstData2List

    // Selects row i of lstPowerList, lstData1List and lstData2List: the save leaves the last
    // row it wrote selected.
    virtual void selectRow(int row) = 0;

    // Empties lstData1List, lstData2List and lstPowerList, in this order (start of a run).
    virtual void clearLists() = 0;
    // Appends one tick's sample: data1 to lstData1List, data2 to lstData2List, power to
    // lstPowerList, in this order.
    virtual void appendSample(const QString& data1, const QString& data2, const QString& power) = 0;
};

} // namespace pelmora
