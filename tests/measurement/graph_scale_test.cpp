// The live graph and the results picture put a value in the same place: clamped to the axes
// by one rule and scaled by one rule, so a point lands at the same fraction of the plot area on
// the screen and on the page.
#include "measurement/graph.h"
#include "measurement/picture_box.h"
#include "measurement/result_picture.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <limits>

namespace pelmora {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(GraphScale, LiveGraphAndPicturePlaceTheSamePointAlike)
{
    const struct
    {
        const char* what;
        Graph::Kind kind;
        double xMaximum;
        double yMaximum;
        QPointF value;
        QPointF fraction; // of the plot area from its top-left corner, as the screen shows it
    } cases[] = {
        {"inside", Graph::Kind::Time, 30, 600, {15, 150}, {0.5, 0.75}},
        {"on the maxima", Graph::Kind::Time, 30, 600, {30, 600}, {1, 0}},
        {"beyond both maxima", Graph::Kind::Time, 30, 600, {31, 601}, {1, 0}},
        {"below both zeros", Graph::Kind::Time, 30, 600, {-5, -0.5}, {0, 1}},
        {"beyond single precision", Graph::Kind::Time, 10, 100, {5, 1e39}, {0.5, 0}},
        {"infinitely low", Graph::Kind::Time, 10, 100, {5, -kInfinity}, {0.5, 1}},
        {"characteristic", Graph::Kind::Characteristic, 100, 10, {25, 2.5}, {0.25, 0.75}},
        {"Y rounded to single precision", Graph::Kind::Time, 3, 3, {1, 1.0 / 3},
         {1.0 / 3, 1 - static_cast<double>(1.0f / 3) / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureBox box;
        box.setFixedSize(401, 201);
        QLineEdit zero, xBox, yBox;
        Graph graph(c.kind, box, zero, xBox, yBox);
        graph.setXMaximum(c.xMaximum);
        graph.setYMaximum(c.yMaximum);
        graph.redraw();
        graph.plot(c.value.x(), c.value.y());
        const QPointF onScreen = box.toPixels(
            QPointF(graph.axes().pointX, static_cast<double>(graph.axes().pointY)));

        PictureGraph page;
        page.xMaximum = c.xMaximum;
        page.yMaximum = c.yMaximum;
        const int index = c.kind == Graph::Kind::Characteristic ? 3 : 2;
        const QRectF area = resultPagePlotArea(index);
        const QPointF onPage = resultPagePoint(index, page, c.value);

        EXPECT_NEAR(onScreen.x() / 400, c.fraction.x(), 1e-9);
        EXPECT_NEAR(onScreen.y() / 200, c.fraction.y(), 1e-9);
        EXPECT_NEAR((onPage.x() - area.left()) / area.width(), c.fraction.x(), 1e-9);
        EXPECT_NEAR((onPage.y() - area.top()) / area.height(), c.fraction.y(), 1e-9);
    }
}

} // namespace
} // namespace pelmora
