/*
 * Reads and writes the big view's theme under one key of an INI file, doing nothing without a file
 * name.
 */
#include "big_view/big_view_settings.h"

#include "platform/state_folder.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

namespace pelmora {
namespace {

const QString kThemeKey = QStringLiteral("bigView/theme");

} // namespace

QString defaultSettingsFile()
{
    const QString folder = stateFolder();
    // An empty name makes reading give Light and writing do nothing.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("settings.ini"));
}

BigViewTheme readBigViewTheme(const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return BigViewTheme::Light;
    // A missing key reads as an empty string, so Light.
    const QString theme = QSettings(settingsFile, QSettings::IniFormat).value(kThemeKey).toString();
    return theme == QLatin1String("dark") ? BigViewTheme::Dark : BigViewTheme::Light;
}

void writeBigViewTheme(const QString& settingsFile, BigViewTheme theme)
{
    if (settingsFile.isEmpty())
        return;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(kThemeKey, theme == BigViewTheme::Dark ? QStringLiteral("dark")
                                                             : QStringLiteral("light"));
    // sync() writes now, so status() reports a failure here; the failure only warns, and the theme
    // still changes for this session.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << "big view: the theme could not be remembered in"
                             << QDir::toNativeSeparators(settingsFile);
}

} // namespace pelmora
