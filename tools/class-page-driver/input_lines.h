// The lines of standard input, read by a thread of their own and handed, one signal per line,
// to the thread that made this object. The event loop cannot watch standard input everywhere (a
// Windows console or pipe is no socket), so a thread waits for it on every platform.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace pelmora {

class InputLines : public QObject
{
    Q_OBJECT

public:
    explicit InputLines(QObject* parent = nullptr);
    // The reading thread is left waiting for input and ends with the process; nothing it reads
    // afterwards reaches this object.
    ~InputLines() override;

    // Starts reading; call once.
    void start();

signals:
    // One line, without its line end (LF or CR LF).
    void lineRead(const QString& line);
    // The input ended (or could not be read): no lines follow.
    void ended();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace pelmora
