/*
 * Takes exactly one DLL path, converts it from the ANSI code page to a wide string, and returns
 * the result of describeComponent.
 */
#include "probe.h"

#include <iostream>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: quorvel-probe COMPONENT.dll\n";
        return 2;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
    std::wstring file(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, file.data(), n);
    // The counted length includes the terminator, which is removed here.
    file.resize(file.size() - 1);
    return quorvel::probe::describeComponent(file, std::cout, std::cerr);
}
