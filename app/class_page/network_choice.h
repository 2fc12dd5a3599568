// The networks the class page can be shared on: every IPv4 address of an interface that is up,
// the computer's wired and wireless ones first. The loopback is offered only when there is no
// other, so that the page can still be tried on the computer itself.
#pragma once

#include <QHostAddress>
#include <QString>
#include <vector>

namespace pelmora {

struct NetworkChoice
{
    QString interfaceName; // as the system names it, remembered between starts
    QString label;         // as the teacher reads it: 「Wi-Fi (192.168.1.23)」
    QHostAddress address;
};

std::vector<NetworkChoice> networkChoices();

// The one to share on: the remembered interface when it is there, else the first.
int preferredNetwork(const std::vector<NetworkChoice>& choices, const QString& remembered);

} // namespace pelmora
