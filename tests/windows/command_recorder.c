/* Stands in for a Windows system program (netsh.exe) in the setup test: appends the command
 * line it was started with, as UTF-8, one line a call, to the file PELMORA_RECORD names, and
 * succeeds. Built by the test itself with MinGW-w64. */
#include <windows.h>
#include <stdio.h>

int wmain(void)
{
    const wchar_t* line = GetCommandLineW();
    wchar_t path[MAX_PATH];
    if (!GetEnvironmentVariableW(L"PELMORA_RECORD", path, MAX_PATH))
        return 1;
    char utf8[8192];
    int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, (int)sizeof utf8, NULL, NULL);
    if (n <= 0)
        return 1;
    FILE* out = _wfopen(path, L"ab");
    if (!out)
        return 1;
    fprintf(out, "%s\n", utf8);
    fclose(out);
    return 0;
}
