// One copy at a time: a later start in the same folder is told that a copy runs and the running
// copy is asked to come forward; a lock left by a copy that died, or cut off before it was
// written, does not keep the next start out.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using pelmora::SingleInstance;
using Claim = SingleInstance::Claim;
using namespace std::chrono_literals;

// A later start, on a thread of its own: it blocks while it asks, and the copy it asks answers
// from this thread's event loop.
Claim claimFromAnotherThread(const QString& folder, std::chrono::milliseconds patience)
{
    std::atomic<bool> done{false};
    Claim claim = Claim::Unguarded;
    std::thread later([&] {
        SingleInstance instance(folder);
        claim = instance.claim(patience);
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
    later.join();
    EXPECT_TRUE(finished);
    return claim;
}

QString holderPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("single-instance-holder"));
}

TEST(SingleInstance, ALaterStartIsSentAwayAndTheRunningCopyIsAskedToComeForward)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pelmora"));
    int requests = 0;
    {
        SingleInstance first(path);
        QObject::connect(&first, &SingleInstance::comeForwardRequested, [&] { ++requests; });
        ASSERT_EQ(first.claim(0ms), Claim::First);
        EXPECT_TRUE(first.listening());
        EXPECT_TRUE(QFile::exists(SingleInstance::lockPath(path)));

        EXPECT_EQ(claimFromAnotherThread(path, 10s), Claim::AlreadyRunning);
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(claimFromAnotherThread(path, 10s), Claim::AlreadyRunning);
        EXPECT_EQ(requests, 2);

        // Another user's folder is another name: never this copy's requests.
        EXPECT_NE(SingleInstance::serverName(folder.filePath(QStringLiteral("other"))),
                  SingleInstance::serverName(path));
        EXPECT_EQ(SingleInstance::serverName(path + QStringLiteral("/")),
                  SingleInstance::serverName(path));
    }
    // The first copy ended: the next start is the first again.
    SingleInstance next(path);
    EXPECT_EQ(next.claim(0ms), Claim::First);
    EXPECT_TRUE(next.listening());
    EXPECT_EQ(requests, 2);
}

// A copy killed outright leaves its lock file (and, on Linux, its socket file) behind.
TEST(SingleInstance, TheLockOfAKilledCopyDoesNotKeepTheNextStartOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pelmora"));
    QProcess holder;
    holder.start(holderPath(), {path});
    ASSERT_TRUE(holder.waitForStarted(10000)) << qPrintable(holder.errorString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.canReadLine(); }, 30000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("listening"));
    // While it lives, it is the running copy.
    EXPECT_EQ(claimFromAnotherThread(path, 10s), Claim::AlreadyRunning);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(SingleInstance::lockPath(path))) << "the kill cleaned up after all";

    int requests = 0;
    SingleInstance next(path);
    QObject::connect(&next, &SingleInstance::comeForwardRequested, [&] { ++requests; });
    ASSERT_EQ(next.claim(0ms), Claim::First);
    ASSERT_TRUE(next.listening());
    EXPECT_EQ(claimFromAnotherThread(path, 10s), Claim::AlreadyRunning);
    EXPECT_EQ(requests, 1);
}

// A lock file with no owner in it: a start cut off between creating and writing it. Once old,
// it is no one's; while fresh, it may be a copy that is just writing it.
TEST(SingleInstance, AnUnreadableLockIsTakenOverOnlyOnceItIsOld)
{
    struct Case
    {
        const char* name;
        std::chrono::seconds age;
        Claim expected;
    };
    for (const Case c : {Case{"old", 60s, Claim::First}, Case{"fresh", 0s, Claim::NoAnswer}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile lock(SingleInstance::lockPath(folder.path()));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-c.age.count()),
                                     QFileDevice::FileModificationTime));
        lock.close();
        SingleInstance instance(folder.path());
        EXPECT_EQ(instance.claim(500ms), c.expected);
    }
}

// A live owner that does not answer (still starting, or hung): the later start gives up rather
// than run beside it.
TEST(SingleInstance, ALiveOwnerThatDoesNotAnswerStillKeepsTheNextStartOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QLockFile owner(SingleInstance::lockPath(folder.path()));
    ASSERT_TRUE(owner.tryLock(0));
    SingleInstance later(folder.path());
    EXPECT_EQ(later.claim(500ms), Claim::NoAnswer);
}

} // namespace
