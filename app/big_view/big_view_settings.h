// The big view's theme, remembered across starts in the program's settings file
// (settings.ini in the program's own folder).
#pragma once

#include "big_view/big_view_texts.h"

#include <QString>

namespace pelmora {

// settings.ini in the program's own folder; empty when the system names no such folder.
QString defaultSettingsFile();

// Light (the program's yellow) until the other one is chosen; an unknown value reads as light.
BigViewTheme readBigViewTheme(const QString& settingsFile);
void writeBigViewTheme(const QString& settingsFile, BigViewTheme theme);

} // namespace pelmora
