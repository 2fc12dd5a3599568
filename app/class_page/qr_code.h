// A QR code of a short text (the page's address), made by libqrencode: its modules, dark or
// light, row by row.
#pragma once

#include <QString>
#include <vector>

namespace pelmora {

struct QrCode
{
    int size = 0; // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark; // size × size, row by row

    bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// Error correction at level M: a projected code read from the back of a room survives a smudge.
QrCode makeQrCode(const QString& text);

} // namespace pelmora
