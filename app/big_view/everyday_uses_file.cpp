/*
 * Finds, copies and reads the teacher's table of everyday uses, and falls back to
 * defaultEverydayUses whenever no table can be had. loadEverydayUses prefers the file at the
 * teacher's path. Failing that, it copies the shipped file there with copyShipped and reads
 * whichever of the two it ends with. readText decodes the file as UTF-8, else as Shift_JIS, and
 * parseEverydayUses turns the text into uses. Each failure and each dropped line is written to the
 * Qt log.
 */
#include "big_view/everyday_uses_file.h"

#include "platform/state_folder.h"
#include "text/shift_jis.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace pelmora {
namespace {

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("everyday uses: cannot read %1 (%2)")
                                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // With the Stateless flag, an incomplete sequence at the end of the bytes counts as an error
    // rather than as state kept for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Only bytes that are not valid UTF-8 reach this point, so a plain ASCII file is always read
    // as UTF-8.
    if (std::optional<QString> sjis = decodeShiftJis(bytes)) {
        qInfo().noquote() << "everyday uses:" << QDir::toNativeSeparators(path)
                          << "is not UTF-8; read as Shift_JIS";
        return sjis;
    }
    qWarning().noquote() << "everyday uses:" << QDir::toNativeSeparators(path)
                         << "is neither UTF-8 nor Shift_JIS text";
    return std::nullopt;
}

// The teacher's copy, from the shipped table; false when it could not be made.
bool copyShipped(const QString& shipped, const QString& path)
{
    // mkpath creates the folder when it is missing. QFile::copy also fails when path already
    // exists, but loadEverydayUses calls this only when it does not.
    if (!QFileInfo(path).absoluteDir().mkpath(QStringLiteral(".")) || !QFile::copy(shipped, path)) {
        qWarning().noquote() << "everyday uses: cannot copy" << QDir::toNativeSeparators(shipped)
                             << "to" << QDir::toNativeSeparators(path);
        return false;
    }
    // The copy is the teacher's to edit, whatever the installed file allowed.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::WriteUser);
    qInfo().noquote() << "everyday uses: the shipped table was copied to"
                      << QDir::toNativeSeparators(path) << "to be edited there";
    return true;
}

} // namespace

QString everydayUsesPath()
{
    const QString folder = stateFolder();
    // When this is empty, loadEverydayUses reads the shipped table directly and makes no copy.
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(QLatin1String(kEverydayUsesFileName));
}

QString shippedEverydayUsesPath()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    // The first candidate is beside the executable, the second in ../share/pelmora from it.
    // cleanPath folds the "..", so /usr/bin/../share/pelmora/everyday-uses.txt comes back as
    // /usr/share/pelmora/everyday-uses.txt.
    const QStringList candidates = {
        dir.filePath(QLatin1String(kEverydayUsesFileName)),
        dir.filePath(QStringLiteral("../share/pelmora/") + QLatin1String(kEverydayUsesFileName)),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    return QDir::cleanPath(candidates.front());
}

std::vector<EverydayUse> loadEverydayUses(const QString& path, const QString& shipped)
{
    QString source;
    // The teacher's copy wins. Otherwise the shipped table is copied to path and the copy is read,
    // or the shipped file is read directly when there is no path or the copy fails.
    if (!path.isEmpty() && QFileInfo::exists(path))
        source = path;
    else if (!shipped.isEmpty() && QFileInfo::exists(shipped))
        source = path.isEmpty() || !copyShipped(shipped, path) ? shipped : path;

    // Neither file exists, so every non-empty place that was looked at is listed in the warning.
    if (source.isEmpty()) {
        QStringList looked;
        for (const QString& place : {path, shipped})
            if (!place.isEmpty())
                looked << QDir::toNativeSeparators(place);
        qWarning().noquote() << QStringLiteral("everyday uses: no table (looked for %1); the "
                                               "built-in uses are taken")
                                    .arg(looked.join(QStringLiteral(", ")));
        return defaultEverydayUses();
    }
    // A file that exists but can't be opened or decoded also leads to the built-in uses; the other
    // file is not tried.
    const std::optional<QString> text = readText(source);
    if (!text) {
        qWarning().noquote() << "everyday uses: the built-in uses are taken";
        return defaultEverydayUses();
    }
    EverydayUsesTable table = parseEverydayUses(*text);
    // Skipped lines are only logged; the good lines of the same table are still used.
    for (const SkippedLine& line : table.skipped)
        qWarning().noquote() << QStringLiteral("everyday uses: %1 line %2 skipped, %3: %4")
                                    .arg(QDir::toNativeSeparators(source))
                                    .arg(line.number)
                                    .arg(line.reason, line.text);
    // When every line was skipped, blank or a comment, the built-in uses take the table's place,
    // since everydaySentence says nothing without uses.
    if (table.uses.empty()) {
        qWarning().noquote() << QStringLiteral("everyday uses: %1 holds no use; the built-in "
                                               "uses are taken")
                                    .arg(QDir::toNativeSeparators(source));
        return defaultEverydayUses();
    }
    return std::move(table.uses);
}

} // namespace pelmora
