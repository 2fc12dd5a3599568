/*
 * Turns the class page on and off for the main window: start picks a network and an access code,
 * points the model at the run library and opens the server, and stop closes the server and notes
 * the time, so a restart within kCodeKept keeps the old code. The model's updates go straight to
 * the server's broadcast, and the server's count of connected pages goes to the window whenever it
 * exists. The window is made on first use through window_, and showState refreshes it after each
 * change. The chosen port and network live in an INI file that is opened afresh on each read or
 * write.
 */
#include "class_page/class_page_sharing.h"

#include "class_page/access_code.h"
#include "platform/dialogs.h"
#include "platform/state_folder.h"
#include "platform/window_placement.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

namespace pelmora {
namespace {

const QString kPortKey = QStringLiteral("classPage/port");
const QString kNetworkKey = QStringLiteral("classPage/network");

} // namespace

std::unique_ptr<ClassSharing> makeClassSharing(const ClassSharingParts& parts)
{
    return std::make_unique<ClassPageSharing>(parts);
}

// server_ takes model_ as its content; declared after it, server_ is built after model_ and
// destroyed before it.
ClassPageSharing::ClassPageSharing(const ClassSharingParts& parts, Options options)
    : parts_(parts), options_(std::move(options)),
      model_(parts.record, parts.silentValueText), server_(model_),
      window_([this] { return createWindow(); })
{
    // With no file given but a state folder known, settings go to settings.ini there; with
    // neither, setting returns "" and remember does nothing.
    if (options_.settingsFile.isEmpty() && !stateFolder().isEmpty())
        options_.settingsFile = QDir(stateFolder()).filePath(QStringLiteral("settings.ini"));
    if (!options_.networks)
        options_.networks = &networkChoices;
    if (!options_.clock)
        options_.clock = [] { return std::chrono::steady_clock::now(); };
    connect(&model_, &ClassPageModel::update, &server_, &ClassPageServer::broadcast);
    connect(&server_, &ClassPageServer::deviceCountChanged, this, [this](int count) {
        if (window_.exists())
            window_->setViewers(count);
    });
}

ClassPageSharing::~ClassPageSharing()
{
    server_.close();
}

std::unique_ptr<ClassPageWindow> ClassPageSharing::createWindow()
{
    auto window = std::make_unique<ClassPageWindow>(parts_.parent);
    // Stopping hides the window rather than destroying it, so reopening finds the same one.
    connect(window.get(), &ClassPageWindow::stopClicked, this, [this] {
        stop();
        window_.hide();
    });
    connect(window.get(), &ClassPageWindow::networkChosen, this, &ClassPageSharing::chooseNetwork);
    return window;
}

void ClassPageSharing::open()
{
    // When already sharing this only brings the window forward; when start fails the window is not
    // shown.
    if (!isSharing() && !start())
        return;
    const bool existed = window_.exists();
    ClassPageWindow& window = window_.use();
    showState();
    // Centred only when just made, so a window moved since stays where it is.
    if (!existed)
        centreOnScreen(window);
    window_.show();
}

bool ClassPageSharing::start()
{
    if (isSharing())
        return true;
    // The networks are read again at each start, so one connected since the last start is offered;
    // the remembered interface name guides which is chosen.
    networks_ = options_.networks();
    network_ = preferredNetwork(networks_, setting(kNetworkKey));
    // The code survives only a short stop: stopped 4 minutes ago, 4 < 10 keeps it; after 12
    // minutes a new one is made. On the first start stoppedAt_ is empty, so a code is always made.
    const bool keepCode =
        !code_.isEmpty() && stoppedAt_ && options_.clock() - *stoppedAt_ < kCodeKept;
    if (!keepCode)
        code_ = makeAccessCode();
    server_.setAccessCode(code_);
    model_.setRunLibrary(parts_.runs ? parts_.runs() : nullptr);
    model_.setActive(true);
    // With no port the model is turned back off, so it is not left active while nothing listens.
    if (!listen()) {
        model_.setActive(false);
        return false;
    }
    showState();
    return true;
}

bool ClassPageSharing::listen()
{
    // No network to share on: start fails here without a message to the teacher.
    if (network_ < 0)
        return false;
    const NetworkChoice& network = networks_[static_cast<std::size_t>(network_)];
    bool remembered = false;
    const quint16 wanted = static_cast<quint16>(setting(kPortKey).toUInt(&remembered));
    // A port never stored, unreadable or stored as 0 falls back to kDefaultPort.
    const quint16 from = remembered && wanted != 0 ? wanted : kDefaultPort;
    // From 8080 with 20 tries this covers 8080 to 8099, the range named in the message below.
    const quint16 port = server_.listen(network.address, from, kPortsTried);
    if (port == 0) {
        qWarning().noquote() << "class page: no free port from" << from << "on"
                             << network.address.toString();
        parts_.dialogs.messageBox(
            tr("クラスに表示できません。ネットワーク「%1」のポート %2〜%3 "
               "はどれもほかのプログラムが使っています。")
                .arg(network.label)
                .arg(from)
                .arg(from + kPortsTried - 1),
            tr("クラスに表示"), MessageIcon::Error);
        return false;
    }
    // The port actually taken is stored, so the next start tries it first.
    remember(kPortKey, port);
    qInfo().noquote() << "class page: shared on" << network.address.toString() << "port" << port;
    return true;
}

void ClassPageSharing::stop()
{
    if (!isSharing())
        return;
    server_.close();
    model_.setActive(false);
    // Starts the kCodeKept interval that start checks.
    stoppedAt_ = options_.clock();
    qInfo().noquote() << "class page: sharing stopped";
    showState();
}

void ClassPageSharing::chooseNetwork(int index)
{
    // Choosing the network already in use does nothing, so the server is not reopened for it.
    if (index < 0 || index >= static_cast<int>(networks_.size()) || index == network_)
        return;
    network_ = index;
    // Stored by interface name, not index, because the list is rebuilt at each start and indexes
    // may shift.
    remember(kNetworkKey, networks_[static_cast<std::size_t>(index)].interfaceName);
    // The server closes what was open before listening again, so sharing moves to the new address;
    // on failure the state is left as after stop, code kept for kCodeKept.
    if (isSharing() && !listen()) {
        // Nothing listens now: sharing is off, as the window will say.
        model_.setActive(false);
        stoppedAt_ = options_.clock();
    }
    showState();
}

QString ClassPageSharing::address() const
{
    if (!isSharing())
        return {};
    return QStringLiteral("http://%1:%2/%3/")
        .arg(server_.address().toString())
        .arg(server_.port())
        .arg(code_);
}

void ClassPageSharing::showState()
{
    if (!window_.exists())
        return;
    ClassPageWindow& window = *window_.existing();
    window.setAddress(address());
    window.setViewers(server_.deviceCount());
    QStringList names;
    for (const NetworkChoice& network : networks_)
        names << network.label;
    window.setNetworks(names, network_);
}

QString ClassPageSharing::setting(const QString& key) const
{
    if (options_.settingsFile.isEmpty())
        return {};
    // "" also when the key was never stored.
    return QSettings(options_.settingsFile, QSettings::IniFormat).value(key).toString();
}

void ClassPageSharing::remember(const QString& key, const QVariant& value)
{
    if (options_.settingsFile.isEmpty())
        return;
    QSettings settings(options_.settingsFile, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace pelmora
