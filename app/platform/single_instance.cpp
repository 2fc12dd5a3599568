#include "platform/single_instance.h"

#include "platform/foreground.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace pelmora {
namespace {

using Clock = std::chrono::steady_clock;

// Longer than any line of ours: whatever else arrives is not a request.
constexpr qint64 kLongestLine = 64;

// A lock file without readable contents (cut off by a power cut between its creation and
// its first write) names no owner; past this age no live copy is still writing it.
constexpr qint64 kUnreadableLockAgeMs = 5000;

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder))
{}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free a new first copy may listen under
    // the same name, and closing this server then would remove its socket file.
    delete server_;
    server_ = nullptr;
    lock_.reset();
}

QString SingleInstance::lockPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("pelmora.lock"));
}

QString SingleInstance::serverName(const QString& folder)
{
    // Named after the folder, which is each user's own; the hash keeps the user's name out of
    // the system-wide name space of pipes.
    const QByteArray path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("pelmora-") + QString::fromLatin1(hash.left(32));
}

bool SingleInstance::listening() const
{
    return server_ != nullptr && server_->isListening();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    const Clock::time_point deadline = Clock::now() + patience;
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        qWarning("No folder for the lock against a second copy (\"%s\"): running without it",
                 qUtf8Printable(QDir::toNativeSeparators(folder_)));
        return Claim::Unguarded;
    }
    lock_ = std::make_unique<QLockFile>(lockPath(folder_));
    // Stale only when its owner is gone (that process no longer runs, or the machine has
    // started again since), never by age: a copy that has run all day keeps its lock.
    lock_->setStaleLockTime(0);

    for (;;) {
        // Takes over a lock whose owner is gone by itself.
        if (lock_->tryLock(0)) {
            listen();
            return Claim::First;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            qWarning("Cannot make the lock against a second copy in \"%s\": running without it",
                     qUtf8Printable(QDir::toNativeSeparators(folder_)));
            return Claim::Unguarded;
        }
        qint64 owner = 0;
        QString host;
        QString application;
        if (lock_->getLockInfo(&owner, &host, &application)) {
            if (askRunningCopy(owner, deadline)) {
                qInfo("Pelmora is already running (process %lld): asked it to come to the front",
                      owner);
                return Claim::AlreadyRunning;
            }
        } else {
            const QFileInfo file(lockPath(folder_));
            if (file.exists() && qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) >
                                     kUnreadableLockAgeMs) {
                // The system's own lock on the file still keeps a live owner's file in place.
                if (lock_->removeStaleLockFile())
                    continue;
            }
        }
        if (Clock::now() >= deadline) {
            qWarning("Pelmora is already running (process %lld) but did not answer", owner);
            return Claim::NoAnswer;
        }
        QThread::msleep(100);
    }
}

bool SingleInstance::askRunningCopy(qint64 ownerPid, Clock::time_point deadline)
{
    // Windows lets only the program in front bring a window forward; this start is (the user
    // just started it) and passes that on before asking.
    allowToComeForward(ownerPid);
    QLocalSocket socket;
    socket.connectToServer(serverName(folder_));
    if (!socket.waitForConnected(millisecondsLeft(deadline)))
        return false;
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(millisecondsLeft(deadline)))
        return false;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kLongestLine || millisecondsLeft(deadline) == 0 ||
            !socket.waitForReadyRead(millisecondsLeft(deadline)))
            return false;
    }
    return socket.readLine(kLongestLine) == kComing;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    // Only this user may connect: the pipe's access list on Windows, the socket's mode elsewhere.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(folder_);
    // A socket file left by a copy that died would refuse the name; the lock says it is no
    // one's any more.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        // The lock still keeps later starts out; they cannot bring this window forward.
        qWarning("Cannot listen for later starts on \"%s\": %s", qUtf8Printable(name),
                 qUtf8Printable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            answer(socket);
        }
    });
}

void SingleInstance::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestLine)
            socket->abort();
        return;
    }
    if (socket->readLine(kLongestLine) != kComeForward) {
        socket->abort();
        return;
    }
    qInfo("A second start asked this copy to come to the front");
    emit comeForwardRequested();
    socket->write(kComing);
    // Leaves once the answer is written.
    socket->disconnectFromServer();
}

} // namespace pelmora
