// Files that are never written over: a saved result takes the first free name of stem,
// stem_2, stem_3, ... in its folder, for every one of its files at once (a picture's PNG and
// PDF share their number). The files are created exclusively, so a name that appears in the
// meantime is skipped rather than opened.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace pelmora {

// Enough for every save within one second, yet a bound if the folder is flooded.
inline constexpr int kMostFileNameAttempts = 9999;

struct NewFiles
{
    enum class Status { Created, Refused, Exhausted };
    Status status = Status::Refused;
    // Created: one file per suffix, open for writing, in the order of the suffixes.
    std::vector<std::unique_ptr<QFile>> files;
    // Refused: the file the folder would not create. Exhausted: the first name tried.
    QString path;
    // Refused: how the creation failed, as the file reported it.
    QFileDevice::FileError error = QFileDevice::NoError;
    QString errorString;

    bool ok() const { return status == Status::Created; }
};

// The name a file of the numbered attempt takes: stem.csv, stem_2.csv, ...
QString numberedFileName(const QString& stem, int attempt, const QString& suffix);

// Creates folder/<stem>[_n]<suffix> for every suffix (".csv", ".png", ...), with the lowest n
// for which none of the names is taken. On a refusal the files it created are removed again.
NewFiles createNewFiles(const QString& folder, const QString& stem, const QStringList& suffixes);

// Removes the files again: a save that failed half way leaves nothing behind.
void removeNewFiles(NewFiles& files);

} // namespace pelmora
