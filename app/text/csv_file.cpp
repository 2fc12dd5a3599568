/*
 * Builds a CSV file's bytes and writes them into a file that did not exist before. writeNewCsvFile
 * checks the folder first and encodes the whole text before creating anything. It then takes a
 * fresh numbered name through createNewFiles. Each failure becomes a user message in
 * CsvFileResult. A failed write removes the file it had created.
 */
#include "text/csv_file.h"

#include "text/create_refusal.h"
#include "text/new_files.h"
#include "text/shift_jis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelmora {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CsvFile", text);
}

} // namespace

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

std::optional<QByteArray> csvFileBytes(const QStringList& lines, QString* unencodable)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return encodeShiftJis(text, unencodable);
}

CsvFileResult writeNewCsvFile(const QString& folder, const QString& stem, const QStringList& lines)
{
    // desktopFolder returns an empty string when the system knows no desktop, so the result
    // carries no path.
    if (folder.isEmpty())
        return {{}, tr("デスクトップのフォルダーが分かりません。")};
    if (!QFileInfo(folder).isDir())
        return {folder, tr("保存先のフォルダー「%1」が見つかりません。")
                            .arg(QDir::toNativeSeparators(folder))};

    QString unencodable;
    // Encoding comes before any creation, so text that Shift_JIS cannot hold fails without leaving
    // a file, and the result is flagged textFailed.
    const std::optional<QByteArray> bytes = csvFileBytes(lines, &unencodable);
    if (!bytes) {
        // unencodable holds a single character, either as one UTF-16 unit or as a surrogate pair;
        // a pair is joined into one code point, for example D83D DE00 becomes 1F600.
        const char32_t code =
            unencodable.size() == 2
                ? QChar::surrogateToUcs4(unencodable[0], unencodable[1])
                : (unencodable.isEmpty() ? char32_t(0) : unencodable[0].unicode());
        // The code point is shown as at least four uppercase hex digits, so 0xA9 shows as 00A9;
        // the trailing true sets textFailed and leaves refusal empty.
        return {folder, tr("文字「%1」(U+%2)はShift_JISのファイルに書けません。")
                            .arg(unencodable)
                            .arg(QString::number(static_cast<uint>(code), 16)
                                     .toUpper()
                                     .rightJustified(4, QLatin1Char('0'))),
                {},
                true};
    }

    NewFiles created = createNewFiles(folder, stem, {QStringLiteral(".csv")});
    // The unnumbered name is the first attempt; the Exhausted message spans from it to the name of
    // attempt kMostFileNameAttempts.
    const QString csvName = numberedFileName(stem, 1, QStringLiteral(".csv"));
    switch (created.status) {
    case NewFiles::Status::Created:
        break;
    case NewFiles::Status::Exhausted:
        return {created.path,
                tr("フォルダー「%1」では、ファイル名「%2」から「%3」まで、全て使われています。")
                    .arg(QDir::toNativeSeparators(folder), csvName,
                         numberedFileName(stem, kMostFileNameAttempts, QStringLiteral(".csv")))};
    case NewFiles::Status::Refused: {
        // Said from the system's error code: a guarded desktop looks writable to every check.
        const QString where = tr("フォルダー「%1」がファイル「%2」の作成を拒否しました。")
                                  .arg(QDir::toNativeSeparators(folder),
                                       QFileInfo(created.path).fileName());
        // The creation is repeated at the refused path to learn the system's error code; the kind
        // is also returned so callers can react to an access denial.
        const CreateRefusal why = whyCreateRefused(created.path);
        return {created.path, where + QLatin1Char('\n') + why.explanation(), why.kind};
    }
    }

    QFile& file = *created.files.front();
    // A short write or a failed flush counts as failure, and close can still report a late error,
    // which is checked afterwards.
    bool written = file.write(*bytes) == bytes->size() && file.flush();
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (written)
        return {file.fileName(), {}};
    // file refers into created.files, which removeNewFiles destroys, so its name is copied before
    // the removal.
    const QString path = file.fileName();
    removeNewFiles(created);
    return {path, tr("フォルダー「%1」のファイル「%2」に書き込めません。ディスクがいっぱいか、"
                     "取り外された可能性があります。書きかけのファイルは消しました。")
                      .arg(QDir::toNativeSeparators(folder), QFileInfo(path).fileName())};
}

} // namespace pelmora
