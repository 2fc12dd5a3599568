// The per-second lists reached anew on every use through a provider, so that the per-second
// window is created at its first use and a window created again after a destroy is the one
// written and read. Until a provider is connected there are no lists: reads are empty and
// writes go nowhere.
#pragma once

#include "measurement/per_second_lists.h"

#include <functional>

namespace pelmora {

class LinkedPerSecondLists : public PerSecondLists
{
public:
    using Provider = std::function<PerSecondLists&()>;

    void setProvider(Provider provider) { provider_ = std::move(provider); }

    QString powerHeader() const override;
    QString data1Header() const override;
    QString data2Header() const override;
    QStringList powerEntries() const override;
    QStringList data1Entries() const override;
    QStringList data2Entries() const override;
    void selectRow(int row) override;
    void clearLists() override;
    void appendSample(const QString& data1, const QString& data2, const QString& power) override;

private:
    Provider provider_;
};

} // namespace pelmora
