// Per-second lists held in memory, standing in for the per-second window.
#pragma once

#include "measurement/per_second_lists.h"

#include <vector>

namespace pelmora::test {

// Test double for PerSecondLists that keeps the three columns as public QStringLists a test can
// fill or read directly, and records each selectRow call in order instead of acting on it.
class FakePerSecondLists : public PerSecondLists
{
public:
    // Headers default to a power caption and "No Data" for both meters; a test can assign other
    // captions before the code under test reads them.
    QString power = QStringLiteral("電　力 [W]");
    QString data1 = QStringLiteral("No Data");
    QString data2 = QStringLiteral("No Data");
    QStringList powerList, data1List, data2List;
    std::vector<int> selectedRows;

    QString powerHeader() const override { return power; }
    QString data1Header() const override { return data1; }
    QString data2Header() const override { return data2; }
    QStringList powerEntries() const override { return powerList; }
    QStringList data1Entries() const override { return data1List; }
    QStringList data2Entries() const override { return data2List; }
    void selectRow(int row) override { selectedRows.push_back(row); }
    // Empties the three sample lists only; selectedRows and the headers keep their values.
    void clearLists() override
    {
        data1List.clear();
        data2List.clear();
        powerList.clear();
    }
    // One sample goes into all three lists, so they stay the same length; the parameters come in
    // the order meter 1, meter 2, watts, not in the order the lists are declared.
    void appendSample(const QString& meter1, const QString& meter2, const QString& watts) override
    {
        data1List << meter1;
        data2List << meter2;
        powerList << watts;
    }

    // n samples with distinct texts: power "p1".., meter 1 "a1".., meter 2 "b1"..
    void fill(int n)
    {
        // Counting starts at 1 and appends to what is already there, so fill(2) on empty lists
        // gives "p1","p2" / "a1","a2" / "b1","b2", and fill(0) adds nothing.
        for (int i = 1; i <= n; ++i) {
            powerList << QStringLiteral("p%1").arg(i);
            data1List << QStringLiteral("a%1").arg(i);
            data2List << QStringLiteral("b%1").arg(i);
        }
    }
};

} // namespace pelmora::test
