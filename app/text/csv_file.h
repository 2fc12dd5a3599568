// Writing a CSV file that is never written over: the desktop lookup and the file itself.
#pragma once

#include "text/create_refusal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelmora {

struct CsvFileResult
{
    QString path;  // the file written, or the one that failed
    QString error; // empty on success; otherwise what failed and where, for the user
    // Why the folder refused the file, when it did.
    std::optional<CreateRefusal::Kind> refusal{};
    // The text has a character the file cannot hold: no folder would take it.
    bool textFailed = false;
    bool ok() const { return error.isEmpty(); }
};

// The current user's desktop folder ("" when the system knows none).
QString desktopFolder();

// The bytes of a file of these lines: each followed by CR LF, in Shift_JIS. Nothing when a
// text has a character Shift_JIS cannot hold (written into *unencodable when given).
std::optional<QByteArray> csvFileBytes(const QStringList& lines, QString* unencodable = nullptr);

// Writes lines, each followed by CR LF, in Shift_JIS into a new file folder/stem.csv. When that
// name is taken it tries stem_2.csv, stem_3.csv, and so on; an existing file is never opened.
// A text that Shift_JIS cannot hold is an error. On any failure the file it created is removed.
CsvFileResult writeNewCsvFile(const QString& folder, const QString& stem, const QStringList& lines);

} // namespace pelmora
