// Where the table of everyday uses lives and how it is read. The program ships the table
// beside itself (everyday-uses.txt); the teacher edits a copy in the program's own folder
// (%LOCALAPPDATA%\Pelmora on Windows), which a standard user may write and which is made from
// the shipped table the first time the big view opens. Each line left out, and a table that
// cannot be had at all (the built-in uses are taken then), is said in the log.
#pragma once

#include "big_view/everyday_uses.h"

#include <QString>
#include <vector>

namespace pelmora {

inline constexpr char kEverydayUsesFileName[] = "everyday-uses.txt";

// The teacher's table in the program's own folder; empty when the system names no such folder.
QString everydayUsesPath();
// The table shipped with the program: beside it (Windows, and the build tree), or in its data
// folder (../share/pelmora on Linux). The first of these that exists, else the first.
QString shippedEverydayUsesPath();

// The uses of the teacher's table at `path`, copied first from `shipped` when it does not exist
// yet. A file that is not UTF-8 is read as Shift_JIS, as older editors save. Without either
// file, or without one good line, the built-in uses.
std::vector<EverydayUse> loadEverydayUses(const QString& path, const QString& shipped);

} // namespace pelmora
