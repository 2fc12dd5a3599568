// How the program registers its decoder component on this platform when creating one by its
// identifier fails on first start.
#pragma once

#include "com/hresult.h"

#include <functional>
#include <string>
#include <string_view>

namespace pelmora {

// Lines for the log, in English, for whoever sets the machine up.
using RegistrationLog = std::function<void(const std::string& line)>;

// Registers the library (an absolute path) through its own registration entry point, for the
// current user, so that progId can be created from then on. On Windows, where the user's
// registration does not make progId creatable, it is taken back, and the machine's classes
// (HKLM\Software\Classes) are written instead where registrationPlan() allows it. Every failed
// creation and the reason for leaving the machine's classes alone go to `log`.
com::Status registerComponentLibrary(const std::string& library, const char* progId,
                                     const RegistrationLog& log);

// Whether the machine-wide registration may follow the user's.
struct RegistrationPlan
{
    bool machineWide = false;
    std::string whyNot; // for the log when !machineWide
};

// The machine's classes make every user's program load the library they name, with that user's
// rights, an administrator's included. They are written only by a process with an
// administrator's full rights (elevated: without them the write fails anyway, or lands
// elsewhere), and only for a library in a folder that standard users cannot write (under
// Program Files), so that no user can later put a library of their own in its place. A
// standard user, or a copy of the program in a folder of their own, gets the user's
// registration alone.
RegistrationPlan registrationPlan(bool elevated, bool libraryInProtectedFolder);

// Whether `path` lies in `folder` or below it: whole names compared, ASCII letters in either
// case, "\" or "/" between names ("C:\Program Files (x86)\x" is not in "C:\Program Files").
bool pathWithin(std::wstring_view path, std::wstring_view folder);

} // namespace pelmora
