/*
 * Reads standard input on a detached thread, splits it into lines and queues each one as lineRead,
 * then a final ended, to the thread that owns the object. The thread holds only a shared_ptr to
 * Shared, never the object itself, so Shared outlives whichever of the two ends first. The
 * destructor clears receiver under the same mutex that post takes, so anything read after
 * destruction is dropped rather than sent to a dead object.
 */
#include "input_lines.h"

#include "standard_input.h"

#include <QByteArray>
#include <mutex>
#include <thread>

namespace pelmora {

// What the reading thread and this object share: the object while it lives.
struct InputLines::Shared
{
    std::mutex mutex;
    // Set by the constructor and cleared by the destructor; it is read only under mutex, from the
    // reading thread.
    InputLines* receiver = nullptr;

    // call(receiver) queued to the receiver's thread, if it still lives.
    template <typename Call>
    void post(Call call)
    {
        // The lock is held across the invokeMethod call, so the destructor cannot clear receiver
        // between the check and the queueing.
        const std::lock_guard lock(mutex);
        if (receiver != nullptr)
            QMetaObject::invokeMethod(
                receiver, [to = receiver, call] { call(to); }, Qt::QueuedConnection);
    }
};

InputLines::InputLines(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
}

InputLines::~InputLines()
{
    // Taking the lock waits for any post in progress, so no call is queued to this object once the
    // destructor returns.
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
}

void InputLines::start()
{
    // The lambda copies shared_, which keeps Shared alive for the detached thread after the object
    // is gone.
    std::thread([shared = shared_] {
        QByteArray pending;
        char buffer[512];
        qint64 n;
        while ((n = readStandardInput(buffer, sizeof buffer)) > 0) {
            pending.append(buffer, n);
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                // Handles CR LF endings: "abc\r\n" leaves "abc\r" after the LF is cut, and
                // chopping the CR gives "abc".
                if (line.endsWith('\r'))
                    line.chop(1);
                const QString text = QString::fromUtf8(line);
                shared->post([text](InputLines* to) { emit to->lineRead(text); });
            }
        }
        // This runs on end of input (0) and also on an error (-1), because both end the loop.
        shared->post([](InputLines* to) { emit to->ended(); });
    }).detach();
}

} // namespace pelmora
