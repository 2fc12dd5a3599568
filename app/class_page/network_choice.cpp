/*
 * Collects one NetworkChoice for each IPv4 address on interfaces that are up, running and not
 * loopback. The choices are ordered by interface type, and the loopback address is the fallback
 * when none is found. preferredNetwork then picks an index into that list by the remembered
 * interface name.
 */
#include "class_page/network_choice.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <algorithm>

namespace pelmora {
namespace {

// Lower ranks sort first: Ethernet and Wi-Fi are 0, virtual interfaces 2, every other type 1.
int rank(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet:
    case QNetworkInterface::Wifi:
        return 0;
    case QNetworkInterface::Virtual:
        return 2;
    default:
        return 1;
    }
}

} // namespace

std::vector<NetworkChoice> networkChoices()
{
    std::vector<std::pair<int, NetworkChoice>> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Interfaces that are down, not running or loopback offer no address at all.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // Only non-loopback IPv4 addresses count. An interface with two such addresses yields
            // two choices with the same interface name.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
                continue;
            const QString name = interface.humanReadableName();
            found.push_back({rank(interface.type()),
                             {interface.name(),
                              QStringLiteral("%1 (%2)").arg(name, address.toString()), address}});
        }
    }
    // The sort is stable, so within one rank the system's own interface order is kept.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<NetworkChoice> choices;
    for (auto& [r, choice] : found)
        choices.push_back(std::move(choice));
    // Because of this fallback the list is never empty, and the fallback's interface name is "lo".
    if (choices.empty())
        choices.push_back({QStringLiteral("lo"),
                           QCoreApplication::translate("NetworkChoice", "このパソコンだけ (127.0.0.1)"),
                           QHostAddress(QHostAddress::LocalHost)});
    return choices;
}

int preferredNetwork(const std::vector<NetworkChoice>& choices, const QString& remembered)
{
    // The first match wins when one interface has several addresses.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].interfaceName == remembered)
            return static_cast<int>(i);
    // -1 is returned only for an empty list; otherwise the first, best-ranked choice is used.
    return choices.empty() ? -1 : 0;
}

} // namespace pelmora
