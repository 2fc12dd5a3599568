/*
 * The POSIX side of CreateRefusal. errno values map to the three known kinds. whyCreateRefused
 * finds the reason by trying the creation again with open(). The explanation puts strerror's
 * wording inside the user's message.
 */
#include "text/create_refusal.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelmora {

CreateRefusal::Kind refusalKind(qint64 code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return CreateRefusal::Kind::AccessDenied;
    case EROFS:
        return CreateRefusal::Kind::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return CreateRefusal::Kind::Full;
    default:
        return CreateRefusal::Kind::Other;
    }
}

CreateRefusal whyCreateRefused(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT with O_EXCL fails on a name that already exists instead of opening it, so this probe
    // can never truncate or remove a file that someone else made; 0644 is further narrowed by the
    // umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name.constData());
        // The creation worked this time, so the file just made is removed again and a default
        // result (kind Other, code 0, empty text) is returned.
        return {};
    }
    // errno is copied at once, before close, strerror or any other call can overwrite it.
    const int code = errno;
    return {refusalKind(code), code, QString::fromLocal8Bit(std::strerror(code))};
}

QString CreateRefusal::explanation() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("CreateRefusal", text); };
    switch (kind) {
    case Kind::AccessDenied:
        return tr("書き込みが拒否されました(%1)。このフォルダーに書き込む権限がありません。")
            .arg(systemText);
    case Kind::ReadOnly:
        return tr("このフォルダーは読み取り専用です(%1)。書き込み禁止のUSBメモリや、"
                  "読み取り専用でつながったドライブかもしれません。")
            .arg(systemText);
    case Kind::Full:
        return tr("ディスクがいっぱいです(%1)。").arg(systemText);
    case Kind::Other:
        break;
    }
    // An empty systemText comes from the default result of a probe that succeeded, so there is no
    // code worth showing.
    return systemText.isEmpty() ? tr("理由は分かりません。")
                                : tr("理由: %1(エラー %2)").arg(systemText).arg(code);
}

} // namespace pelmora
