/*
 * Feeds received bytes into a queue built with callbacks to pull() and portOpen(), and turns a
 * device loss into one deferred recovery. The port closes at once; then, from the event loop, one
 * reopen is tried. A port that was reopened and loses its device again before any byte arrives
 * gets connectionLost instead of another reopen.
 */
#include "buffered_comm_control.h"

namespace pelmora {

BufferedCommControl::BufferedCommControl(QObject* parent)
    : CommControl(parent), queue_(
                               *this, [this] { pull(); }, [this] { return portOpen(); })
{}

void BufferedCommControl::received(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    // Any data proves the reopened device works, so a later loss may be reopened once more.
    reopenedUnproven_ = false;
    queue_.append(std::move(bytes));
}

void BufferedCommControl::deviceLost()
{
    // Further loss reports before the queued recover() runs are dropped, so one loss gives one
    // recovery.
    if (recovering_)
        return;
    recovering_ = true;
    const bool giveUp = reopenedUnproven_;
    reopenedUnproven_ = false;
    closeDevice();
    QMetaObject::invokeMethod(
        this, [this, giveUp] { recover(giveUp); }, Qt::QueuedConnection);
}

void BufferedCommControl::recover(bool giveUp)
{
    recovering_ = false;
    // If the port was opened again before this runs, there is nothing to recover.
    if (portOpen())
        return;
    if (!giveUp) {
        // One that is still there (or back) keeps working without bothering anyone.
        const CommResult reopened = reopen();
        if (reopened.ok) {
            reopenedUnproven_ = true;
            return;
        }
        emit connectionLost(reopened.description);
        return;
    }
    emit connectionLost(stoppedWorking());
}

} // namespace pelmora
