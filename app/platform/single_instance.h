// One copy of the program per user at a time. Two copies would write the same record of a run
// in progress and compete for the same serial ports, so the first start holds a lock file in
// the program's own folder (stateFolder()) and listens on a local socket named for that folder;
// a later start finds the lock held, asks the running copy to come to the front, and ends.
//
// The lock decides; the socket only carries the request. A lock left behind by a copy that
// died (a crash, the task manager, a power cut) is taken over: its owner's process is gone.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace pelmora {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,          // this copy holds the lock and answers later starts
        AlreadyRunning, // another copy holds it and was asked to come to the front
        NoAnswer,       // another copy holds it but did not answer in time
        Unguarded,      // no lock can be made here (no folder, no rights): runs without one
    };

    // How long a later start waits for the running copy's answer: that copy answers when its
    // thread is free, after the title splash or a search for the meters.
    static constexpr std::chrono::milliseconds kPatience{20000};

    // The request and its answer, one line each.
    static constexpr char kComeForward[] = "come-forward\n";
    static constexpr char kComing[] = "coming\n";

    // `folder` holds the lock file; it is created when missing.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the copy holding it to come forward. Blocks the calling thread
    // (up to `patience` while another copy is asked); runs no event loop.
    Claim claim(std::chrono::milliseconds patience = kPatience);

    // The lock file in `folder`, and the local socket's name: the same for every start of one
    // user, different for another user (whose folder differs).
    static QString lockPath(const QString& folder);
    static QString serverName(const QString& folder);

    // Whether requests of later starts are being listened to (after claim() gave First).
    bool listening() const;

signals:
    // A later start asked this copy to come to the front; answered once the handlers ran.
    void comeForwardRequested();

private:
    void listen();
    void answer(QLocalSocket* socket);
    // The running copy's answer to one request; false when there was none.
    bool askRunningCopy(qint64 ownerPid, std::chrono::steady_clock::time_point deadline);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace pelmora
