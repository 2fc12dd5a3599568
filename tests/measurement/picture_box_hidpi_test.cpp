#include "measurement/picture_box.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(PictureBoxHighDpi, DrawsAtTheDevicePixelRatio)
{
    PictureBox box;
    box.setFixedSize(101, 51);
    box.show();
    ASSERT_EQ(box.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    const QImage& image = box.image();
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.size(), QSize(202, 102));

    // A one-pixel line covers two device rows, and nothing is blurred: every pixel is either
    // white or black.
    box.setScale({0, 50, 100, 0});
    box.line({0, 25}, {100, 25}, Qt::black);
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
            black += p == qRgb(0, 0, 0);
        }
    }
    EXPECT_GE(black, 2 * 200);
    EXPECT_LE(black, 2 * 202 + 4);
}

} // namespace
} // namespace pelmora
