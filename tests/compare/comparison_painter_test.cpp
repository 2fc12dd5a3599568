/*
 * Checks the comparison's outputs that leave the program: the CSV table, the painted graphs and
 * legend, and the PNG and PDF pictures. Runs are built with the kept_runs.h helpers, passed
 * through compareRuns, and the resulting Comparison is handed to the table, painter and picture
 * functions under test. Saved files go to a QTemporaryDir, and each test checks file names, how
 * they avoid existing files, and the bytes or pixels written. The PDF text test runs the external
 * pdftotext tool and fails, rather than skipping, when it cannot be found.
 */
#include "compare/comparison_painter.h"

#include "kept_runs.h"
#include "text/shift_jis.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

using test::at;
using test::steadyRun;

// Takes the run by value and returns the copy with its four summary texts replaced, so a test can
// pin the table's columns to exact strings whatever the samples hold.
KeptRun withTexts(KeptRun run, const QString& time, const QString& mean, const QString& peak,
                  const QString& energy)
{
    run.summary.timeText = time;
    run.summary.meanPowerText = mean;
    run.summary.peakPowerText = peak;
    run.summary.energyText = energy;
    return run;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, which then simply fails the comparison
    // it is used in.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(ComparisonTable, OneLinePerRunWithTheKeptTextsAndConditionsThatCannotBreakIt)
{
    // Empty condition and a cleared start time, so this run's first two columns must come out
    // empty.
    KeptRun noStart = steadyRun("", at(9, 0), 1, 1);
    noStart.summary.startedAt = QDateTime();
    const std::vector<KeptRun> runs{
        withTexts(steadyRun("10Ω, 2回目", QDateTime(QDate(2026, 6, 11), QTime(9, 5, 7)), 1, 1),
                  "60", "0.512", "0.75", "30.72"),
        withTexts(steadyRun("\"速く\"回す", at(10, 0), 1, 1), "1000", "1.5", "2", "1500"),
        withTexts(noStart, "5", "0", "0", "0")};
    // The table is built from the kept texts set by withTexts, not recomputed from the samples:
    // steadyRun's own time text would be "1".
    const QStringList lines = comparisonTableLines(compareRuns(runs, SummaryResult::MeanPower));
    // A condition holding a comma is wrapped in quotes, and one holding quotes also has each quote
    // doubled, so a CSV reader splits every line into the same six fields.
    const QStringList expected{
        "条件,開始時刻,測定時間 [s],平均電力 [W],最大電力 [W],電力量 [J]",
        "\"10Ω, 2回目\",2026/06/11 09:05:07,60,0.512,0.75,30.72",
        "\"\"\"速く\"\"回す\",2026/06/11 10:00:00,1000,1.5,2,1500",
        ",,5,0,0,0",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ComparisonTable, SavedInShiftJisNeverOverAnEarlierFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The full-width digits and Ω are characters outside ASCII, so the check below shows the file
    // really is in the code page rather than UTF-8.
    const std::vector<KeptRun> runs{steadyRun("１０Ω", at(9, 0), 1, 1),
                                    steadyRun("Ω", at(9, 5), 1, 1)};
    const Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));

    const CsvFileResult first = saveComparisonTable(folder.path(), now, comparison);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    // The file name comes from `now`, not from the runs' start times.
    EXPECT_EQ(first.path, folder.filePath("Compare_20261213957.csv"));
    const QByteArray bytes = contents(first.path);
    // 「１０Ω」 in code page 932, and the lines with CR LF.
    EXPECT_TRUE(bytes.contains(QByteArray("\x82\x50\x82\x4F\x83\xB6,")));
    const std::optional<QString> text = decodeShiftJis(bytes);
    ASSERT_TRUE(text);
    // The whole file must be exactly the table lines, each ended by CR LF, including the last one.
    EXPECT_EQ(*text, comparisonTableLines(comparison).join("\r\n") + "\r\n");
    // The second run's start time comes from at(9, 5), showing that the table uses each run's own
    // start rather than `now`.
    EXPECT_TRUE(text->contains("\r\n\u03A9,2026/06/11 09:05:00,"));

    const CsvFileResult second = saveComparisonTable(folder.path(), now, comparison);
    ASSERT_TRUE(second.ok());
    // Saving again with the same name adds "_2" instead of replacing the first file, whose bytes
    // are checked unchanged just below.
    EXPECT_EQ(second.path, folder.filePath("Compare_20261213957_2.csv"));
    EXPECT_EQ(contents(first.path), bytes);

    // The save as the window asks for it, into the folder it is given.
    const SaveRequest request = comparisonTableSaveRequest(comparison, now);
    EXPECT_EQ(request.proposedName, "Compare_20261213957.csv");
    EXPECT_TRUE(request.save(folder.path()).ok());
    // Two files already hold the proposed name and its "_2" form, so the window's save lands on
    // "_3".
    EXPECT_TRUE(QFile::exists(folder.filePath("Compare_20261213957_3.csv")));
}

// Three runs at the lesson's three points, in three units of current, with a gap in one.
Comparison lessonComparison()
{
    // The points give a straight line: 10 V at 0.1 A and 9 V at 0.2 A give r = (10 − 9) / 0.1 = 10
    // Ω and E = 10 + 10 × 0.1 = 11 V, the texts the PDF test expects.
    std::vector<KeptRun> runs{steadyRun("5Ω", at(9, 0), 10, 100, "mA", 40),
                              steadyRun("10Ω", at(9, 5), 9, 200, "mA", 60),
                              steadyRun("20Ω", at(9, 10), 8, 300, "mA", 50)};
    // Drops the voltage of one sample of the second run so that the lines painted for it must cope
    // with a gap.
    runs[1].samples[20].values.meter1.reset();
    runs[0].summary.meanPower = 1;
    runs[1].summary.meanPower = 1.8f;
    runs[1].summary.meanPowerText = "1.8";
    // The third run has the largest mean power, so the summary's largest text should read "2.4 W".
    runs[2].summary.meanPower = 2.4f;
    runs[2].summary.meanPowerText = "2.4";
    return compareRuns(runs, SummaryResult::MeanPower);
}

// Pixels of the picture within a small distance of the colour.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts a pixel when the sum of its red, green and blue differences is under 40; for
            // example, (210, 10, 10) against (200, 0, 0) differs by 30 and counts.
            count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <
                     40;
        }
    return count;
}

TEST(ComparisonPainter, EveryGraphAndTheLegendShowEachRunInItsColour)
{
    const Comparison comparison = lessonComparison();
    const ComparisonGraph graphs[] = {ComparisonGraph::VoltageOverTime,
                                      ComparisonGraph::CurrentOverTime,
                                      ComparisonGraph::PowerOverTime,
                                      ComparisonGraph::VoltageOverCurrent, ComparisonGraph::Summary};
    for (const ComparisonGraph graph : graphs) {
        SCOPED_TRACE(static_cast<int>(graph));
        QImage image(800, 500, QImage::Format_RGB32);
        // Light grey, so the check below can only pass if the painter fills its own white ground.
        image.fill(Qt::lightGray);
        {
            QPainter painter(&image);
            paintComparisonGraph(painter, QRectF(0, 0, 800, 500), comparison, graph);
        }
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the graph's own ground";
        for (std::size_t run = 0; run < 3; ++run)
            EXPECT_GT(pixelsOf(image, comparisonStyle(run).colour), 30) << run;
        // Only three runs are compared, so the fourth position's colour must not appear anywhere.
        EXPECT_EQ(pixelsOf(image, comparisonStyle(3).colour), 0);
    }

    QImage legend(400, 100, QImage::Format_RGB32);
    legend.fill(Qt::white);
    {
        QPainter painter(&legend);
        paintComparisonLegend(painter, QRectF(0, 0, 400, 100), comparison);
    }
    for (std::size_t run = 0; run < 3; ++run)
        EXPECT_GT(pixelsOf(legend, comparisonStyle(run).colour), 10) << run;
}

TEST(ComparisonPicture, PngAndPdfShareANameAndNeverOverwrite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Only the PNG name is taken, yet both files below get "_2": the PNG and PDF are moved off
    // together so they keep one name.
    ASSERT_TRUE(writeFile(folder.filePath("Compare_1.png"), "the teacher's"));
    const Comparison comparison = lessonComparison();

    const PictureFilesResult saved = saveComparisonPicture(folder.path(), "Compare_1", comparison);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(saved.pngPath, folder.filePath("Compare_1_2.png"));
    EXPECT_EQ(saved.pdfPath, folder.filePath("Compare_1_2.pdf"));
    EXPECT_EQ(contents(folder.filePath("Compare_1.png")), "the teacher's");
    const QImage png(saved.pngPath);
    EXPECT_EQ(png.size(), QSize(2000, 1414));
    EXPECT_GT(pixelsOf(png, comparisonStyle(2).colour), 100);
    EXPECT_TRUE(contents(saved.pdfPath).startsWith("%PDF"));
    // The PNG on disk must equal the image the function paints, pixel for pixel, once both are in
    // the same format.
    EXPECT_EQ(comparisonPictureImage(comparison), png.convertToFormat(QImage::Format_RGB32));

    const PictureFilesResult missing =
        saveComparisonPicture(folder.filePath("no such folder"), "Compare_1", comparison);
    EXPECT_FALSE(missing.ok());
    // The failed save into a folder that does not exist left nothing behind: the folder still
    // holds only the three earlier files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);

    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));
    const SaveRequest request = comparisonPictureSaveRequest(comparison, now);
    EXPECT_EQ(request.proposedName, "Compare_20261213957.png");
    EXPECT_TRUE(request.save(folder.path()).ok());
    // The proposed name is the PNG's, and the PDF is written beside it with the same stem.
    EXPECT_TRUE(QFile::exists(folder.filePath("Compare_20261213957.pdf")));
}

TEST(ComparisonPicture, PdfTextReadsBackAsWritten)
{
    // Digits in Latin or Greek text ("5Ω", "11.0 V") once came out of the PDF as nothing.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Fails rather than skips when the tool is absent, so a missing tool cannot pass silently.
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const PictureFilesResult saved =
        saveComparisonPicture(folder.path(), "Compare_1", lessonComparison());
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    QProcess process;
    // "-" sends the extracted text to standard output, which is read back below.
    process.start(pdftotext, {"-raw", saved.pdfPath, "-"});
    // Waits at most 30 seconds for the tool to finish.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // These strings cover the title, the characteristic graph's name, the fitted line's texts, the
    // legend, the largest result, a start time and the summary's axis caption, so each painted
    // part of the picture is checked.
    for (const char* expected :
         {"測定結果の比較", "電流\u2013電圧", "起電力 E = 11.0 V", "内部抵抗 r = 10.0 \u03A9",
          "R\u00B2 = 1.000", "5\u03A9", "20\u03A9", "2.4 W", "2026/06/11 09:10:00", "条件 [\u03A9]"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in:\n"
                                                               << text.toStdString();
}

} // namespace
} // namespace pelmora
