#include "measurement/graph.h"
#include "measurement/picture_box.h"
#include "measurement/run_graphs.h"
#include "measurement/run_record.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace pelmora {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

// 601 x 201 pixels, so that the corners land on whole pixels: on the power graph (0..30 s,
// 0..600 W) one second is 20 pixels and 3 W one pixel; on graph 3 (0..100, 0..10) one unit of
// X is 6 pixels and one of Y 20 pixels. Markers are 3 pixels in radius.
constexpr int kWidth = 601;
constexpr int kHeight = 201;

struct GraphFixture
{
    PictureBox picture;
    QLineEdit zero, xMaximum, yMaximum;
    Graph graph;

    explicit GraphFixture(Graph::Kind kind) : graph(kind, picture, zero, xMaximum, yMaximum)
    {
        picture.setFixedSize(kWidth, kHeight);
    }
    // A new X or Y maximum, then the redraw, as the run and the axis-maximum dialog do.
    void setXMaximum(double value)
    {
        graph.setXMaximum(value);
        graph.redraw();
    }
    void setYMaximum(double value)
    {
        graph.setYMaximum(value);
        graph.redraw();
    }
    QRgb pixel(int x, int y) const { return picture.image().pixel(x, y); }
    int count(QRgb colour) const
    {
        const QImage& image = picture.image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }
};

class Graphs : public ::testing::Test
{
protected:
    GraphFixture graph1{Graph::Kind::Time};
    GraphFixture graph2{Graph::Kind::Time};
    GraphFixture power{Graph::Kind::Time};
    GraphFixture graph3{Graph::Kind::Characteristic};

    // The graphs show the axes of a new run record: the defaults.
    RunRecord record;
    RunGraphs shown{record, {&graph1.graph, &graph2.graph, &power.graph, &graph3.graph}};

    void SetUp() override { shown.showAll(); }
};

TEST_F(Graphs, DefaultsFillTheRecordsAndTheBoxes)
{
    struct Row
    {
        const GraphFixture& g;
        double xMaximum, yMaximum, markerRadius;
        const char *xText, *yText;
    };
    const Row rows[] = {{graph1, 30, 100, 0.15, "30", "100"},
                        {graph2, 30, 100, 0.15, "30", "100"},
                        {power, 30, 600, 0.15, "30", "600"},
                        {graph3, 100, 10, 0.5, "100", "10"}};
    for (const Row& r : rows) {
        const GraphAxes& a = r.g.graph.axes();
        EXPECT_EQ(a.xZero, 0);
        EXPECT_EQ(a.yMinimum, 0);
        EXPECT_EQ(a.xMaximum, r.xMaximum);
        EXPECT_EQ(a.yMaximum, r.yMaximum);
        EXPECT_DOUBLE_EQ(a.markerRadius, r.markerRadius);
        EXPECT_EQ(r.g.zero.text(), "0");
        EXPECT_EQ(r.g.xMaximum.text(), r.xText);
        EXPECT_EQ(r.g.yMaximum.text(), r.yText);
        EXPECT_EQ(r.g.picture.currentPosition(), QPointF(0, 0));
    }
}

TEST_F(Graphs, PowerGraphShowsItsMiddleLineAt300W)
{
    // 300 W is row 100; the line runs the whole width and nothing else is black but the dot at
    // (0, 0) in the bottom-left corner.
    for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(power.pixel(x, 100), kBlack) << x;
    EXPECT_EQ(power.pixel(300, 99), kWhite);
    EXPECT_EQ(power.pixel(300, 101), kWhite);
    EXPECT_EQ(power.pixel(0, 200), kBlack);
    EXPECT_EQ(power.count(kBlack), kWidth + 1);
}

TEST_F(Graphs, Graph3ShowsACrossThroughItsCentre)
{
    // The centre (50, 5) is pixel (300, 100).
    for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(graph3.pixel(x, 100), kBlack) << x;
    for (int y = 0; y < kHeight; ++y)
        ASSERT_EQ(graph3.pixel(300, y), kBlack) << y;
    EXPECT_EQ(graph3.pixel(0, 200), kBlack); // the dot at (0, 0)
    EXPECT_EQ(graph3.count(kBlack), kWidth + kHeight - 1 + 1);
    EXPECT_EQ(graph1.count(kBlack), kWidth + 1); // time graphs: the middle line only
}

TEST_F(Graphs, PointsAreJoinedByGreenLinesAndTheNewestIsRed)
{
    // The lines are steep, so pixels two to the side of a point belong to its disc only.
    power.graph.plot(1, 450); // pixel (20, 50)
    EXPECT_EQ(power.pixel(2, 200), kGreen) << "the dot at (0, 0) became a green disc";
    EXPECT_EQ(power.pixel(10, 125), kGreen) << "the line from (0, 0)";
    EXPECT_EQ(power.pixel(18, 50), kRed);
    EXPECT_EQ(power.pixel(22, 50), kRed);
    EXPECT_EQ(power.picture.currentPosition(), QPointF(1, 450));

    power.graph.plot(2, 150); // pixel (40, 150)
    EXPECT_EQ(power.pixel(18, 50), kGreen) << "the previous marker turned green";
    EXPECT_EQ(power.pixel(22, 50), kGreen) << "the previous marker turned green";
    EXPECT_EQ(power.pixel(30, 100), kGreen) << "the line crosses the middle line";
    EXPECT_EQ(power.pixel(38, 150), kRed);
    EXPECT_EQ(power.pixel(42, 150), kRed);

    // One red disc only, around the newest point.
    const QImage& image = power.picture.image();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kRed) {
                ASSERT_TRUE(std::abs(x - 40) <= 4 && std::abs(y - 150) <= 4) << x << "," << y;
            }
        }
    }
}

TEST_F(Graphs, ATickWithoutAValueBreaksTheLine)
{
    power.graph.plot(1, 450); // pixel (20, 50)
    power.graph.breakLine();
    power.graph.plot(3, 450); // pixel (60, 50)
    EXPECT_EQ(power.pixel(40, 50), kWhite) << "no line across the gap";
    EXPECT_EQ(power.pixel(18, 50), kGreen);
    EXPECT_EQ(power.pixel(58, 50), kRed);
    power.graph.plot(4, 450); // pixel (80, 50)
    EXPECT_EQ(power.pixel(70, 50), kGreen) << "joined again after the gap";
}

// The run's ticks as the graphs draw them when a meter had no value at the middle one of three
// (it had fallen silent): that meter's time graph and the characteristic show no line across
// the gap, the other meter's graph and the power's stay joined. The three points lie on one
// straight line in every graph, so a line across the gap would pass where the joined one does.
TEST(RunGraphsGap, ATickWithoutAMetersValueBreaksOnlyThatMetersLines)
{
    struct Case
    {
        const char* what;
        std::optional<double> meter1, meter2; // at the middle tick
        bool meter1Joined, meter2Joined, characteristicJoined;
    };
    const Case cases[] = {
        {"both measured", 40.0, 4.0, true, true, true},
        {"meter 2 silent", 40.0, std::nullopt, true, false, false},
        {"meter 1 silent", std::nullopt, 4.0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphFixture meter1{Graph::Kind::Time};
        GraphFixture meter2{Graph::Kind::Time};
        GraphFixture power{Graph::Kind::Time};
        GraphFixture characteristic{Graph::Kind::Characteristic};
        RunRecord record;
        RunGraphs shown{record,
                        {&meter1.graph, &meter2.graph, &power.graph, &characteristic.graph}};
        shown.showAll();
        // The power as the silent rule leaves it: 0 while a meter is silent.
        record.append({10.0, 1.0, 450.0F});
        record.append({c.meter1, c.meter2, c.meter1 && c.meter2 ? 450.0F : 0.0F});
        record.append({70.0, 7.0, 450.0F});

        // Whether a green line passes halfway between two points (a pixel either way).
        auto joined = [](const GraphFixture& g, QPointF from, QPointF to) {
            const QPoint middle = g.picture.toPixels((from + to) / 2).toPoint();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (g.pixel(middle.x() + dx, middle.y() + dy) == kGreen)
                        return true;
            return false;
        };
        // Either side of the middle tick, where its point is or would have been.
        auto bothSides = [&](const GraphFixture& g, QPointF a, QPointF b, QPointF z) {
            return std::pair{joined(g, a, b), joined(g, b, z)};
        };
        using Sides = std::pair<bool, bool>;
        EXPECT_EQ(bothSides(meter1, {1, 10}, {2, 40}, {3, 70}),
                  Sides(c.meter1Joined, c.meter1Joined));
        EXPECT_EQ(bothSides(meter2, {1, 1}, {2, 4}, {3, 7}), Sides(c.meter2Joined, c.meter2Joined));
        EXPECT_EQ(bothSides(characteristic, {10, 1}, {40, 4}, {70, 7}),
                  Sides(c.characteristicJoined, c.characteristicJoined));
        const double middlePower = c.meter1 && c.meter2 ? 450 : 0;
        EXPECT_EQ(bothSides(power, {1, 450}, {2, middlePower}, {3, 450}), Sides(true, true));
    }
}

TEST_F(Graphs, OutOfRangePointsAreClampedToTheEdges)
{
    graph1.setXMaximum(2.5);
    struct Row
    {
        GraphFixture& g;
        double x, y;
        double pointX;
        float pointY;
        QPoint pixel;
        const char* what;
    };
    const Row rows[] = {
        {graph1, 1, 150, 1, 100, {240, 0}, "above Y max: top edge"},
        {graph1, 2, -20, 2, 0, {480, 200}, "negative: bottom edge"},
        {graph1, 3, 50, 2.5, 50, {600, 100}, "x 3 beyond X max 2.5: right edge"},
        {graph3, 150, 5, 100, 5, {600, 100}, "meter 1 at 150, X max 100: right edge"},
        {graph3, -1, 11, 0, 10, {0, 0}, "both out: top-left corner"},
    };
    for (const Row& r : rows) {
        r.g.graph.plot(r.x, r.y);
        EXPECT_EQ(r.g.graph.axes().pointX, r.pointX) << r.what;
        EXPECT_EQ(r.g.graph.axes().pointY, r.pointY) << r.what;
        EXPECT_EQ(r.g.pixel(r.pixel.x(), r.pixel.y()), kRed) << r.what;
    }
}

TEST_F(Graphs, PointsAreKeptInSinglePrecision)
{
    graph1.graph.plot(1, 0.1);
    EXPECT_EQ(graph1.graph.axes().pointY, 0.1f);
    graph1.setYMaximum(0.1);
    graph1.graph.plot(1, 0.2);
    EXPECT_EQ(graph1.graph.axes().pointY, 0.1f) << "clamped to Y max in single precision";
    graph1.graph.plot(1, 1e300);
    EXPECT_EQ(graph1.graph.axes().pointY, 0.1f) << "too large for single precision";

    // Graph 3 keeps its marker radius in single precision, the time graphs in double.
    graph3.setXMaximum(0.3);
    graph1.setXMaximum(0.3);
    EXPECT_EQ(graph3.graph.axes().markerRadius, static_cast<double>(static_cast<float>(0.3 / 200)));
    EXPECT_EQ(graph1.graph.axes().markerRadius, 0.3 / 200);
}

TEST_F(Graphs, ANewMaximumIsShownAndTheRedrawClearsTheGraph)
{
    power.graph.plot(1, 450);
    ASSERT_EQ(power.pixel(20, 50), kRed);

    power.graph.setYMaximum(1200);
    EXPECT_EQ(power.yMaximum.text(), "1200");
    EXPECT_EQ(power.graph.yMaximumText(), "1200");
    EXPECT_EQ(power.pixel(20, 50), kRed) << "what is drawn stays until the redraw";
    power.graph.setYMaximum(1200.5, "1200.5 W");
    EXPECT_EQ(power.yMaximum.text(), "1200.5 W") << "shown as given";
    power.graph.setYMaximum(1200);

    power.graph.redraw();
    EXPECT_EQ(power.graph.axes().yMaximum, 1200);
    EXPECT_EQ(power.pixel(20, 50), kWhite) << "a redraw clears the picture";
    EXPECT_EQ(power.count(kGreen) + power.count(kRed), 0);
    EXPECT_EQ(power.pixel(300, 100), kBlack) << "middle line, now at 600 W";

    // The next point starts again from (0, 0): 300 W on the new scale is row 150.
    power.graph.plot(1, 300);
    EXPECT_EQ(power.pixel(2, 200), kGreen);
    EXPECT_EQ(power.pixel(10, 175), kGreen);
    EXPECT_EQ(power.pixel(20, 150), kRed);

    power.setXMaximum(60);
    EXPECT_EQ(power.xMaximum.text(), "60");
    EXPECT_EQ(power.graph.axes().xMaximum, 60);
    EXPECT_DOUBLE_EQ(power.graph.axes().markerRadius, 0.3);
    EXPECT_EQ(power.pixel(20, 150), kWhite);
}

TEST_F(Graphs, AZeroOrNonFiniteRangeDrawsNothingUntilMended)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double unusable[][2] = {{0, 600}, // a measuring time of 0
                                  {30, 0},  // a Y maximum typed as 0, or as text
                                  {infinity, 600},
                                  {30, -infinity}};
    for (const auto& axes : unusable) {
        power.setXMaximum(axes[0]);
        power.setYMaximum(axes[1]);
        EXPECT_FALSE(power.graph.hasScale()) << axes[0] << " " << axes[1];
        EXPECT_EQ(power.count(kWhite), kWidth * kHeight) << "no scale, no middle line";
        power.graph.plot(1, 300);
        power.graph.plot(2, 1e300);
        EXPECT_EQ(power.count(kWhite), kWidth * kHeight) << "no points";
        power.setXMaximum(30);
        power.setYMaximum(600);
    }

    // A usable range again: scale and points are back.
    EXPECT_TRUE(power.graph.hasScale());
    EXPECT_EQ(power.pixel(300, 100), kBlack);
    power.graph.plot(1, 450);
    EXPECT_EQ(power.pixel(20, 50), kRed);
}

TEST(PictureBox, RepaintsFromItsImageAfterBeingCovered)
{
    PictureBox box;
    box.setFixedSize(41, 21);
    box.setScale({0, 10, 20, 0});
    box.show();
    box.line({0, 5}, {20, 5}, Qt::black);
    box.setFillStyle(PictureBox::FillStyle::Solid);
    box.setFillColor(Qt::red);
    box.circle(2, Qt::red);
    box.hide();
    box.show();
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, box.image());
    EXPECT_EQ(box.image().pixel(20, 10), kBlack);
    EXPECT_EQ(box.image().pixel(40, 10), kRed) << "the disc around the line's end";
}

} // namespace
} // namespace pelmora
