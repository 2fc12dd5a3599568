/*
 * The Windows side of CreateRefusal. Win32 error codes map to the three known kinds.
 * whyCreateRefused finds the reason by trying the creation again with CreateFileW. The messages
 * for the known kinds quote the error number. Only the Other kind adds the system's own wording,
 * which FormatMessageW looks up.
 */
#include "text/create_refusal.h"

#include <QCoreApplication>
#include <QDir>
#include <windows.h>

namespace pelmora {
namespace {

QString systemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the buffer itself and stores its
    // address through the buffer argument, which is why &buffer is cast to wchar_t*; a length of 0
    // means no text was found, and the result is then an empty string.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length != 0 ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length))
                               : QString();
    LocalFree(buffer);
    // System messages usually end with a line break, which would otherwise land inside the user's
    // sentence.
    return text.trimmed();
}

} // namespace

CreateRefusal::Kind refusalKind(qint64 code)
{
    switch (code) {
    // Controlled Folder Access answers a blocked program with a plain access denial.
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return CreateRefusal::Kind::AccessDenied;
    case ERROR_WRITE_PROTECT:
        return CreateRefusal::Kind::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return CreateRefusal::Kind::Full;
    default:
        return CreateRefusal::Kind::Other;
    }
}

CreateRefusal whyCreateRefused(const QString& path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // CREATE_NEW fails on an existing name instead of opening it, and share mode 0 keeps others
    // out meanwhile, so the probe never touches a file that already exists.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        DeleteFileW(name.c_str());
        // Creation succeeded this time: the file is deleted again and the default result (kind
        // Other, code 0, empty text) is returned.
        return {};
    }
    // Read straight after CreateFileW, before any other call can replace the thread's last error.
    const DWORD code = GetLastError();
    return {refusalKind(code), static_cast<qint64>(code), systemMessage(code)};
}

QString CreateRefusal::explanation() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("CreateRefusal", text); };
    switch (kind) {
    case Kind::AccessDenied:
        return tr("書き込みが拒否されました(アクセス拒否、エラー %1)。Windows "
                  "セキュリティの「コントロールされたフォルダー アクセス」がこのフォルダーを"
                  "保護しているか、書き込む権限がありません。Pelmora.exe "
                  "を許可してもらうこともできます。")
            .arg(code);
    case Kind::ReadOnly:
        return tr("このフォルダーは読み取り専用です(エラー %1)。書き込み禁止のUSBメモリや、"
                  "読み取り専用のドライブかもしれません。")
            .arg(code);
    case Kind::Full:
        return tr("ディスクがいっぱいです(エラー %1)。").arg(code);
    case Kind::Other:
        break;
    }
    // Unlike the POSIX wording, every branch here shows the error number, including the empty-text
    // one; for the default result that number is 0.
    return systemText.isEmpty() ? tr("理由は分かりません(エラー %1)。").arg(code)
                                : tr("理由: %1(エラー %2)").arg(systemText).arg(code);
}

} // namespace pelmora
