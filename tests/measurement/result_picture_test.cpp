#include "measurement/result_picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace pelmora {
namespace {

constexpr int kSeconds = 20;

// A 20-second run: meter 1 on voltage rising from 10 V, meter 2 on current around 1 A, and
// one reading of meter 1 above its axis.
ResultPictureData fixedRun()
{
    ResultPictureData data;
    data.graphs[0] = {"電　圧", "時間　[s]", "電圧[V]", kSeconds, 100, false, {}};
    data.graphs[1] = {"電　流", "時間　[s]", "電流[A]", kSeconds, 2, false, {}};
    data.graphs[2] = {"電　力", "時間　[s]", "電力[W]", kSeconds, 600, false, {}};
    data.graphs[3] = {"電　圧　・　電　流", "電圧[V]", "電流[A]", 100, 2, true, {}};
    for (int i = 1; i <= kSeconds; ++i) {
        const double volts = i == 7 ? 150 : 10 + 4 * i;
        const double amperes = 0.5 + 0.05 * i;
        data.graphs[0].points.emplace_back(i, volts);
        data.graphs[1].points.emplace_back(i, amperes);
        data.graphs[2].points.emplace_back(i, volts * amperes);
        data.graphs[3].points.emplace_back(volts, amperes);
    }
    data.results = {"20", "130.5", "270", "2610"};
    data.measuredAt = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    return data;
}

QPoint pixelOf(QPointF pagePoint)
{
    return {static_cast<int>(pagePoint.x() * kResultPictureScale),
            static_cast<int>(pagePoint.y() * kResultPictureScale)};
}

bool isGreen(QColor c)
{
    return c.green() > 200 && c.red() < 80 && c.blue() < 80;
}

bool isRed(QColor c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// The darkest of the pixels around p, as red + green + blue: a thin line drawn smoothly may
// fall between two pixels.
int darkest(const QImage& image, QPoint p)
{
    int least = 3 * 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(p + QPoint(dx, dy));
            least = std::min(least, c.red() + c.green() + c.blue());
        }
    return least;
}

// Non-white pixels inside a rectangle of the picture.
int inked(const QImage& image, QRect rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

TEST(ResultPicture, GraphsShowTheRunsPointsWhereItsValuesAre)
{
    const ResultPictureData data = fixedRun();
    const QImage image = resultPictureImage(data);
    ASSERT_EQ(image.size(), QSize(2000, 1414));

    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const PictureGraph& graph = data.graphs[static_cast<std::size_t>(g)];
        const auto& points = graph.points;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            // Points overlapping the last one take its red.
            const QPoint at = pixelOf(resultPagePoint(g, graph, points[i]));
            EXPECT_TRUE(isGreen(image.pixelColor(at)) || isRed(image.pixelColor(at)))
                << "point " << i + 1 << " at " << at.x() << "," << at.y();
        }
        EXPECT_TRUE(isRed(image.pixelColor(pixelOf(resultPagePoint(g, graph, points.back())))))
            << "the newest point is red";
        // Every plot starts from (0, 0), in the bottom-left corner.
        EXPECT_TRUE(isGreen(image.pixelColor(pixelOf(resultPagePoint(g, graph, {0, 0})))));
    }

    // The reading above the axis lies on the top edge, as on the screen.
    const QRectF area0 = resultPagePlotArea(0);
    const QPointF clamped = resultPagePoint(0, data.graphs[0], {7, 150});
    EXPECT_DOUBLE_EQ(clamped.y(), area0.top());
    EXPECT_TRUE(isGreen(image.pixelColor(pixelOf(clamped) + QPoint(0, 2))));
    // The power graph's upper left quarter stays empty: every power of the run is below 300 W.
    const QRectF area2 = resultPagePlotArea(2);
    EXPECT_EQ(inked(image, QRect(pixelOf(area2.topLeft() + QPointF(4, 4)),
                                 pixelOf(area2.center() - QPointF(4, 4)))),
              0);
    // The middle line of the power graph at 300 W, the cross of the characteristic graph.
    const QRectF area3 = resultPagePlotArea(3);
    EXPECT_LT(darkest(image, pixelOf({area2.left() + 10, area2.center().y()})), 300);
    EXPECT_LT(darkest(image, pixelOf({area3.center().x(), area3.top() + 10})), 300);
    // The results and the captions are written: there is ink above the graphs and beside them.
    EXPECT_GT(inked(image, QRect(0, 0, 2000, 170)), 2000);
    EXPECT_GT(inked(image, QRect(pixelOf(resultPagePlotArea(1).bottomLeft() + QPointF(0, 18)),
                                 pixelOf(resultPagePlotArea(1).bottomRight() + QPointF(0, 34)))),
              50)
        << "the X caption";
}

TEST(ResultPicture, ATickWithoutAValueBreaksTheLineAsOnTheScreen)
{
    ResultPictureData data = fixedRun();
    PictureGraph& power = data.graphs[2];
    power.points = {{5, 150}, {10, 150}, kGap, {15, 150}, kGap};
    const QImage image = resultPictureImage(data);
    auto at = [&](double second) {
        return image.pixelColor(pixelOf(resultPagePoint(2, power, {second, 150})));
    };
    EXPECT_TRUE(isGreen(at(7.5))) << "joined before the gap";
    EXPECT_FALSE(isGreen(at(12.5))) << "no line across the gap";
    EXPECT_TRUE(isGreen(at(10)));
    EXPECT_TRUE(isRed(at(15))) << "the newest point, though a gap follows it";
}

TEST(ResultPicture, GraphWithoutScaleDrawsNoPoints)
{
    ResultPictureData data = fixedRun();
    data.graphs[2].xMaximum = 0; // a measuring time of 0
    const QImage image = resultPictureImage(data);
    const QRectF area = resultPagePlotArea(2);
    EXPECT_EQ(inked(image, QRect(pixelOf(area.topLeft() + QPointF(2, 2)),
                                 pixelOf(area.bottomRight() - QPointF(2, 2)))),
              0);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every text the page writes for fixedRun(), as the program writes it.
const char* const kPageTexts[] = {"測定結果",
                                  "測定日時: 2026/12/13 09:05:07",
                                  "測定時間: 20秒",
                                  "平均電力値: 130.5W",
                                  "最大瞬間電力値: 270W",
                                  "積算電力値: 2610J",
                                  "電　圧",
                                  "電　流",
                                  "電　力",
                                  "電　圧　・　電　流",
                                  "時間　[s]",
                                  "電圧[V]",
                                  "電流[A]",
                                  "電力[W]",
                                  "100",
                                  "2",
                                  "600",
                                  "20",
                                  "0"};

std::set<char16_t> pageCharacters()
{
    std::set<char16_t> characters;
    for (const char* text : kPageTexts) {
        for (const QChar c : QString::fromUtf8(text))
            characters.insert(c.unicode());
    }
    return characters;
}

std::string listed(const std::set<char16_t>& characters)
{
    std::string list;
    for (const char16_t c : characters)
        list += QStringLiteral(" U+%1 %2")
                    .arg(static_cast<int>(c), 4, 16, QLatin1Char('0'))
                    .arg(QChar(c))
                    .toStdString();
    return list;
}

// The characters a PDF's ToUnicode maps give its glyphs, glyph 0 aside: what a viewer copies
// and searches. Qt writes the maps as plain streams.
std::set<char16_t> mappedCharacters(const QByteArray& pdf)
{
    static const QRegularExpression section(QStringLiteral("beginbf(char|range)\\s(.*?)endbf\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
    std::set<char16_t> characters;
    auto add = [&](uint glyph, const QString& hex, uint offset) {
        if (glyph == 0)
            return;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
            const uint unit = hex.mid(i, 4).toUInt(nullptr, 16);
            characters.insert(static_cast<char16_t>(i + 4 >= hex.size() ? unit + offset : unit));
        }
    };
    for (auto sections = section.globalMatch(QString::fromLatin1(pdf)); sections.hasNext();) {
        const QRegularExpressionMatch match = sections.next();
        QStringList tokens;
        for (auto t = token.globalMatch(match.captured(2)); t.hasNext();) {
            const QRegularExpressionMatch m = t.next();
            tokens << (m.hasCaptured(1) ? m.captured(1) : m.captured(0));
        }
        for (qsizetype i = 0; i + 1 < tokens.size();) {
            const uint first = tokens[i].toUInt(nullptr, 16);
            if (match.captured(1) == QLatin1String("char")) {
                add(first, tokens[i + 1], 0);
                i += 2;
                continue;
            }
            // <first> <last> <text>, the texts following on, or <first> <last> [<text> ...].
            const uint last = tokens[i + 1].toUInt(nullptr, 16);
            i += 2;
            if (i < tokens.size() && tokens[i] == QLatin1String("[")) {
                for (uint glyph = first; ++i < tokens.size() && tokens[i] != QLatin1String("]");
                     ++glyph)
                    add(glyph, tokens[i], 0);
                ++i;
            } else if (i < tokens.size()) {
                for (uint glyph = first; glyph <= last; ++glyph)
                    add(glyph, tokens[i], glyph - first);
                ++i;
            }
        }
    }
    return characters;
}

TEST(ResultPicture, SavedPdfIsAnA4LandscapePageWithTheResultTexts)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    ASSERT_FALSE(pdftotext.isEmpty() || pdfinfo.isEmpty()) << "poppler-utils is not installed";
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());

    const PictureFilesResult saved =
        saveResultPicture(desktop.path(), "Sample_202612139057", fixedRun());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(saved.pngPath, desktop.filePath("Sample_202612139057.png"));
    EXPECT_EQ(saved.pdfPath, desktop.filePath("Sample_202612139057.pdf"));
    EXPECT_EQ(QImage(saved.pngPath).size(), QSize(2000, 1414));

    const QString info = run(pdfinfo, {saved.pdfPath});
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size: +84[12][.\\d]* x 595[.\\d]* pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +1\\n")));
    // The text is text, in an embedded face.
    const QString fonts = run(QStandardPaths::findExecutable("pdffonts"), {saved.pdfPath});
    EXPECT_FALSE(fonts.contains(QRegularExpression(" no +(yes|no) +(yes|no) +\\d+ +\\d+\\n")))
        << "every face is embedded:\n"
        << fonts.toStdString();

    // And it reads back as written, not normalised: 力, not the Kangxi radical ⼒ (U+2F12)
    // that Noto draws with the same glyph; 大 and 日 likewise; ・, not U+2027. pdftotext -raw
    // keeps the order of drawing; it writes every space glyph, the ideographic space's too, as
    // a word break, one ASCII space.
    const std::set<char16_t> written = pageCharacters();
    const QString text = run(pdftotext, {"-raw", saved.pdfPath, "-"});
    for (const char* expected : kPageTexts) {
        const QString words = QString::fromUtf8(expected).replace(QChar(0x3000), ' ');
        EXPECT_TRUE(text.contains(words)) << expected << " not in:\n" << text.toStdString();
    }
    std::set<char16_t> strangers;
    for (const QChar c : text) {
        if (!c.isSpace() && !written.count(c.unicode()))
            strangers.insert(c.unicode());
    }
    EXPECT_TRUE(strangers.empty()) << "read back but never written:" << listed(strangers);

    // What viewers copy, the ideographic spaces included: the PDF maps its glyphs to exactly
    // the characters the page wrote.
    QFile file(saved.pdfPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(listed(mappedCharacters(file.readAll())), listed(written));
}

TEST(ResultPicture, TakenNamesAreNeverWrittenOver)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    QFile earlier(desktop.filePath("Sample_1.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the teacher's");
    earlier.close();

    const PictureFilesResult saved = saveResultPicture(desktop.path(), "Sample_1", fixedRun());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.pngPath, desktop.filePath("Sample_1_2.png")) << "a pair keeps one name";
    EXPECT_EQ(saved.pdfPath, desktop.filePath("Sample_1_2.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "the teacher's");

    const PictureFilesResult missing =
        saveResultPicture(desktop.filePath("no such folder"), "Sample_1", fixedRun());
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files).size(), 3);
}

} // namespace
} // namespace pelmora
