/*
 * Writes lines to a new CSV file in Shift_JIS with CRLF endings, without overwriting anything: it
 * tries stem.csv, then stem_2.csv and onward, up to kMaxAttempts. Every outcome comes back as a
 * path plus a translated message that is empty on success. The path is empty only when no folder
 * was given.
 */
#include "csv_file.h"

#include "shift_jis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelmora {
namespace {

// Enough for every save within one second, yet a bound if the folder is flooded.
constexpr int kMaxAttempts = 9999;

QString tr(const char* text)
{
    return QCoreApplication::translate("CsvFile", text);
}

QString candidateName(const QString& stem, int attempt)
{
    // Attempt 1 takes the bare stem and later attempts add a number: stem "log" with attempt 3
    // gives "log_3.csv".
    return attempt == 1
               ? stem + QStringLiteral(".csv")
               : stem + QLatin1Char('_') + QString::number(attempt) + QStringLiteral(".csv");
}

bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symlink fails exists() yet still holds the name, so it counts as taken.
    return info.exists() || info.isSymLink();
}

} // namespace

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

CsvFileResult writeNewCsvFile(const QString& folder, const QString& stem, const QStringList& lines)
{
    if (folder.isEmpty())
        return {{}, tr("デスクトップのフォルダーが分かりません。")};
    if (!QFileInfo(folder).isDir())
        return {folder, tr("デスクトップのフォルダー「%1」が見つかりません。")
                            .arg(QDir::toNativeSeparators(folder))};

    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QString unencodable;
    const std::optional<QByteArray> bytes = encodeShiftJis(text, &unencodable);
    if (!bytes) {
        // The character may arrive as a surrogate pair, which is joined into one code point for
        // the message; an empty report shows as 0.
        const char32_t code =
            unencodable.size() == 2
                ? QChar::surrogateToUcs4(unencodable[0], unencodable[1])
                : (unencodable.isEmpty() ? char32_t(0) : unencodable[0].unicode());
        return {folder, tr("文字「%1」(U+%2)はShift_JISのファイルに書けません。")
                            .arg(unencodable)
                            .arg(QString::number(static_cast<uint>(code), 16)
                                     .toUpper()
                                     .rightJustified(4, QLatin1Char('0')))};
    }

    const QDir dir(folder);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const QString path = dir.filePath(candidateName(stem, attempt));
        QFile file(path);
        // NewOnly fails on a name in use, and only that case moves on to the next number; any
        // other failure ends the save.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (nameTaken(path))
                continue;
            return {path, tr("ファイル「%1」を作れません(%2)。")
                              .arg(QDir::toNativeSeparators(path), file.errorString())};
        }
        bool written = file.write(*bytes) == bytes->size() && file.flush();
        // close() forgets an earlier error, so take the reason first.
        QString reason = written ? QString() : file.errorString();
        file.close();
        // close() flushes and can fail on its own, so its error is checked separately.
        if (written && file.error() != QFileDevice::NoError) {
            written = false;
            reason = file.errorString();
        }
        if (written)
            return {path, {}};
        // The partial file is removed, so a failed save leaves nothing behind.
        file.remove();
        return {path, tr("ファイル「%1」に書き込めません(%2)。書きかけのファイルは消しました。")
                          .arg(QDir::toNativeSeparators(path), reason)};
    }
    return {dir.filePath(candidateName(stem, 1)),
            tr("ファイル名「%1」から「%2」まで、全て使われています。")
                .arg(candidateName(stem, 1), candidateName(stem, kMaxAttempts))};
}

} // namespace pelmora
