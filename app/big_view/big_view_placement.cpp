/*
 * Takes, full-screen, the first screen other than the main one that is not empty and does not
 * overlap it; otherwise the main screen, maximised.
 */
#include "big_view/big_view_placement.h"

namespace pelmora {

BigViewPlacement chooseBigViewPlacement(const std::vector<QRect>& screens, int mainScreen)
{
    const int count = static_cast<int>(screens.size());
    if (count == 0)
        return {};
    // An index out of range, such as -1, falls back to screen 0.
    const int main = mainScreen >= 0 && mainScreen < count ? mainScreen : 0;
    const QRect& shown = screens[static_cast<std::size_t>(main)];
    for (int i = 0; i < count; ++i) {
        const QRect& other = screens[static_cast<std::size_t>(i)];
        if (i != main && !other.isEmpty() && !other.intersects(shown))
            return {i, true};
    }
    return {main, false};
}

} // namespace pelmora
