/*
 * Decides whether a machine-wide registration may follow the user's, and tests whether one path
 * lies in a folder, ignoring ASCII case and slash direction.
 */
#include "platform/component_host.h"

namespace pelmora {
namespace {

bool separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

wchar_t folded(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

} // namespace

RegistrationPlan registrationPlan(bool elevated, bool libraryInProtectedFolder)
{
    if (!elevated)
        return {false, "the program does not run elevated (as administrator)"};
    if (!libraryInProtectedFolder)
        return {false, "the library lies outside Program Files, where standard users can write"};
    return {true, {}};
}

bool pathWithin(std::wstring_view path, std::wstring_view folder)
{
    // Trailing separators are trimmed so "C:\Program Files\" matches like "C:\Program Files"; a
    // folder of only separators becomes empty and contains nothing.
    while (!folder.empty() && separator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty() || path.size() < folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const bool same =
            separator(path[i]) ? separator(folder[i]) : folded(path[i]) == folded(folder[i]);
        if (!same)
            return false;
    }
    // A shared prefix alone does not count, since "C:\Program Files (x86)" starts the same way;
    // the folder's name must end here or be followed by a separator.
    return path.size() == folder.size() || separator(path[folder.size()]);
}

} // namespace pelmora
