/*
 * Chooses the lowest attempt number at which every suffix's name is free, then creates all of
 * those files with NewOnly, so an existing file is never opened. If a name turns up between the
 * check and the creation, the search moves on to the next number. Any other failure removes the
 * files already created and reports Refused, with the failing file's error. After
 * kMostFileNameAttempts numbers the result is Exhausted.
 */
#include "text/new_files.h"

#include <QDir>
#include <QFileInfo>

namespace pelmora {
namespace {

// A dangling link still takes its name: creating through it would write somewhere else.
bool nameTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink is checked as well.
    return info.exists() || info.isSymLink();
}

} // namespace

QString numberedFileName(const QString& stem, int attempt, const QString& suffix)
{
    return attempt == 1 ? stem + suffix
                        : stem + QLatin1Char('_') + QString::number(attempt) + suffix;
}

NewFiles createNewFiles(const QString& folder, const QString& stem, const QStringList& suffixes)
{
    const QDir dir(folder);
    NewFiles result;
    for (int attempt = 1; attempt <= kMostFileNameAttempts; ++attempt) {
        bool taken = false;
        for (const QString& suffix : suffixes)
            taken = taken || nameTaken(dir.filePath(numberedFileName(stem, attempt, suffix)));
        if (taken)
            continue;
        // Files from an earlier attempt have already been removed by removeNewFiles, so the list
        // starts empty.
        result.files.clear();
        bool refused = false;
        for (const QString& suffix : suffixes) {
            auto file = std::make_unique<QFile>(dir.filePath(numberedFileName(stem, attempt, suffix)));
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                result.files.push_back(std::move(file));
                continue;
            }
            // The files this attempt created before the failure are removed whichever way it goes,
            // so a retry or a refusal leaves none of them behind.
            removeNewFiles(result);
            // Taken between the look and the creation: the next number.
            if (nameTaken(file->fileName())) {
                taken = true;
                break;
            }
            result.path = file->fileName();
            result.error = file->error();
            result.errorString = file->errorString();
            refused = true;
            break;
        }
        if (refused) {
            result.status = NewFiles::Status::Refused;
            return result;
        }
        if (taken)
            continue;
        // With an empty suffix list nothing is created, and the first attempt returns Created with
        // no files.
        result.status = NewFiles::Status::Created;
        return result;
    }
    result.status = NewFiles::Status::Exhausted;
    // value(0) gives an empty suffix when the list is empty, rather than failing.
    result.path = dir.filePath(numberedFileName(stem, 1, suffixes.value(0)));
    return result;
}

void removeNewFiles(NewFiles& files)
{
    for (const std::unique_ptr<QFile>& file : files.files) {
        // Each file is closed before removal so nothing stays open on a name that is deleted.
        file->close();
        file->remove();
    }
    files.files.clear();
}

} // namespace pelmora
