// 「クラスに表示」: the class page shared on the school network, and its window. Sharing starts on
// the network chosen (remembered between starts), at the port used last (8080 the first time, or
// the next free one), with a new access code. Turned off, every connection ends at once; turned
// on again within kCodeKept, it keeps its address, so that the pages the class left open come
// back by themselves; later, a new code shuts out whoever kept the old address.
#pragma once

#include "class_page/class_page_model.h"
#include "class_page/class_page_server.h"
#include "class_page/class_page_window.h"
#include "class_page/class_sharing.h"
#include "class_page/network_choice.h"
#include "platform/secondary_window.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace pelmora {

class ClassPageSharing : public QObject, public ClassSharing
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 8080;
    static constexpr int kPortsTried = 20;
    static constexpr std::chrono::minutes kCodeKept{10};

    struct Options
    {
        // Where the port and the network are remembered ("": settings.ini in the program's
        // own folder).
        QString settingsFile;
        // The networks to choose from (the computer's, when empty).
        std::function<std::vector<NetworkChoice>()> networks;
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    explicit ClassPageSharing(const ClassSharingParts& parts, Options options = {});
    ~ClassPageSharing() override;

    LiveDisplay& liveDisplay() override { return model_; }
    void open() override;

    // The networks offered from the next start on (drivers share on the loopback).
    void setNetworks(std::function<std::vector<NetworkChoice>()> networks)
    {
        options_.networks = std::move(networks);
    }

    // Sharing on; true when it is on. When no port can be had the teacher is told.
    bool start();
    // Sharing off: every connection ends at once.
    void stop();
    bool isSharing() const { return server_.isListening(); }
    // "http://192.168.1.23:8080/K7QP3M/"; "" while off.
    QString address() const;
    const QString& accessCode() const { return code_; }

    ClassPageModel& model() { return model_; }
    ClassPageServer& server() { return server_; }
    SecondaryWindow<ClassPageWindow>& window() { return window_; }

private:
    std::unique_ptr<ClassPageWindow> createWindow();
    bool listen();
    void chooseNetwork(int index);
    void showState();
    QString setting(const QString& key) const;
    void remember(const QString& key, const QVariant& value);

    ClassSharingParts parts_;
    Options options_;
    ClassPageModel model_;
    ClassPageServer server_;
    std::vector<NetworkChoice> networks_;
    int network_ = -1;
    QString code_;
    std::optional<std::chrono::steady_clock::time_point> stoppedAt_;
    SecondaryWindow<ClassPageWindow> window_;
};

} // namespace pelmora
