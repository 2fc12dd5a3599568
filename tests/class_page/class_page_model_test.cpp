// What the class page is told: the live texts as the main window shows them, the run as its
// record holds it, the kept runs and their files as the program saves them, and the page itself.
#include "class_page/class_page_model.h"
#include "class_page/kept_run_files.h"
#include "measurement/result_csv.h"
#include "measurement/result_picture.h"
#include "measurement/run_library.h"
#include "measurement/run_record.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

// The model is built with this text for a silent meter, and a silent meter's value must equal it.
const QString kSilent = QStringLiteral("---");
// A fixed day, given through setToday, keeps dates in the model's output from depending on when
// the tests run.
const QDate kToday(2026, 4, 1);

// Invalid JSON gives an empty object, so a bad message shows up as missing keys rather than as a
// crash.
QJsonObject json(const QByteArray& message)
{
    return QJsonDocument::fromJson(message).object();
}

// An unreadable file reads as empty bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A finished run of `ticks` seconds, power 0.5 W + 0.01 W a tick.
void recordRun(RunRecord& record, int ticks, const QDateTime& at)
{
    // Clearing first makes each call a fresh run, so the same record can be reused for a second
    // run.
    record.clear();
    record.setCaptions({MeterCaptions{QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")},
                        MeterCaptions{QStringLiteral("電\u3000流"), QStringLiteral("電\u3000流 [mA]")}});
    record.start(QString::number(ticks), ticks, at);
    // The three time graphs get the run length as their x maximum. The meter-2-over-meter-1 graph
    // takes meter 1's y axis as its x range.
    for (const GraphId graph : {GraphId::PowerOverTime, GraphId::Meter1OverTime, GraphId::Meter2OverTime})
        record.setXMaximum(graph, ticks, record.timeText());
    record.setXMaximum(GraphId::Meter2OverMeter1, record.axes(GraphId::Meter1OverTime).y);
    for (int tick = 1; tick <= ticks; ++tick) {
        // Power climbs from 0.51 W at tick 1 to 0.80 W at tick 30.
        const float watts = 0.5f + 0.01f * static_cast<float>(tick);
        // Every fourth tick (4, 8, …) has no second meter reading, so the run holds gaps.
        record.append({5.0 + tick * 0.001, tick % 4 == 0 ? std::nullopt : std::optional<double>(100.0 + tick),
                       watts});
    }
    record.finish();
}

class ClassPageModelTest : public ::testing::Test
{
protected:
    // Members start in declaration order: record before model, which takes it, and the spy after
    // model, which it watches.
    ClassPageModelTest() : model(record, kSilent) { model.setToday([] { return kToday; }); }

    // The messages made so far, parsed.
    std::vector<QJsonObject> messages() const
    {
        std::vector<QJsonObject> parsed;
        for (const QList<QVariant>& args : updates)
            parsed.push_back(json(args.at(0).toByteArray()));
        return parsed;
    }
    // Waits up to 2 s for a signal newer than those already seen, then returns the newest message.
    QJsonObject waitForMessage()
    {
        const qsizetype before = updates.size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return updates.size() > before; }, 2000));
        return messages().back();
    }

    RunRecord record;
    ClassPageModel model;
    QSignalSpy updates{&model, &ClassPageModel::update};
};

TEST_F(ClassPageModelTest, LiveTextsGoOutAsTheMainWindowShowsThem)
{
    // While sharing is off, changes are kept but no message is made, even after 300 ms.
    model.showCaptions(Meter::One, {QStringLiteral("電\u3000圧"), QStringLiteral("V"), QStringLiteral("電\u3000圧 [V]")});
    model.showValue(Meter::One, QStringLiteral("5.123"));
    QTest::qWait(300);
    EXPECT_TRUE(updates.isEmpty()) << "nothing is made while sharing is off";

    model.setActive(true);
    model.showCaptions(Meter::Two, {QStringLiteral("電\u3000流"), QStringLiteral("mA"), QStringLiteral("電\u3000流 [mA]")});
    model.showValue(Meter::Two, QStringLiteral("250"));
    model.showPower(QStringLiteral("1.28075"));
    // The energy text goes out exactly as given, exponent form included.
    model.showEnergy(QStringLiteral("3.55763888888889E-07"), 1.28075);
    QJsonObject live = waitForMessage()[QStringLiteral("live")].toObject();
    const QJsonArray meters = live[QStringLiteral("meters")].toArray();
    EXPECT_EQ(meters[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("電\u3000圧"));
    EXPECT_EQ(meters[0].toObject()[QStringLiteral("unit")].toString(), QStringLiteral("V"));
    EXPECT_EQ(meters[0].toObject()[QStringLiteral("value")].toString(), QStringLiteral("5.123"));
    EXPECT_EQ(meters[1].toObject()[QStringLiteral("unit")].toString(), QStringLiteral("mA"));
    EXPECT_EQ(meters[1].toObject()[QStringLiteral("value")].toString(), QStringLiteral("250"));
    EXPECT_EQ(live[QStringLiteral("power")].toString(), QStringLiteral("1.28075"));
    EXPECT_EQ(live[QStringLiteral("energy")].toString(), QStringLiteral("3.55763888888889E-07"));

    // A silent meter shows what the main window shows for it, whatever arrives meanwhile.
    model.showSilence(Meter::Two, 3);
    model.showPower(QString());
    live = waitForMessage()[QStringLiteral("live")].toObject();
    QJsonObject meter2 = live[QStringLiteral("meters")].toArray()[1].toObject();
    EXPECT_EQ(meter2[QStringLiteral("value")].toString(), kSilent);
    EXPECT_TRUE(meter2[QStringLiteral("silent")].toBool());
    EXPECT_EQ(live[QStringLiteral("power")].toString(), QString());
    model.showValue(Meter::Two, QStringLiteral("251"));
    model.showHeard(Meter::Two);
    meter2 = waitForMessage()[QStringLiteral("live")].toObject()[QStringLiteral("meters")].toArray()[1].toObject();
    EXPECT_EQ(meter2[QStringLiteral("value")].toString(), QStringLiteral("251"));
    EXPECT_FALSE(meter2[QStringLiteral("silent")].toBool());

    // The same text again is no news.
    const qsizetype before = updates.size();
    model.showValue(Meter::Two, QStringLiteral("251"));
    model.showSilence(Meter::One, 2);
    model.showSilence(Meter::One, 3);
    QTest::qWait(450);
    EXPECT_EQ(updates.size(), before + 1);
}

TEST_F(ClassPageModelTest, ChangesAreGatheredIntoAtMostFiveUpdatesASecond)
{
    model.setActive(true);
    model.showValue(Meter::One, QStringLiteral("0"));
    // The first change after a quiet spell goes out without waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !updates.isEmpty(); }, 50));

    // Two meters' frames, thirty-odd a second, for about a second and a half.
    QElapsedTimer clock;
    clock.start();
    updates.clear();
    int n = 0;
    // Alternate the meters about every 5 ms for 1.5 s, far faster than updates may go.
    while (clock.elapsed() < 1500) {
        ++n;
        model.showValue(n % 2 == 0 ? Meter::One : Meter::Two, QString::number(n));
        QTest::qWait(5);
    }
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(400);
    // The bound is elapsed / interval + 2: at 200 ms, 1505 ms allows 7 + 2 = 9 updates. The 400 ms
    // wait lets the last gathered change go out.
    EXPECT_LE(updates.size(), elapsed / ClassPageModel::kShortestInterval.count() + 2)
        << n << " changes in " << elapsed << " ms";
    EXPECT_GE(updates.size(), 5);
    const QJsonArray last = messages().back()[QStringLiteral("live")].toObject()[QStringLiteral("meters")].toArray();
    const QString newest = QString::number(n);
    // The newest value must reach the pages, so a burst never drops its final change.
    EXPECT_TRUE(last[0].toObject()[QStringLiteral("value")].toString() == newest ||
                last[1].toObject()[QStringLiteral("value")].toString() == newest)
        << "the last change was lost";
}

TEST_F(ClassPageModelTest, FollowsTheRunFromItsStartToItsResults)
{
    model.setActive(true);
    // Clearing the record sends an idle run whose serial is kept to compare with later.
    record.clear();
    QJsonObject run = waitForMessage()[QStringLiteral("run")].toObject();
    const int serial = run[QStringLiteral("serial")].toInt();
    EXPECT_EQ(run[QStringLiteral("state")].toString(), QStringLiteral("idle"));

    record.start(QStringLiteral("2.5"), 2.5, QDateTime(kToday, QTime(9, 30)));
    record.setXMaximum(GraphId::PowerOverTime, 2.5, QStringLiteral("2.5"));
    run = waitForMessage()[QStringLiteral("run")].toObject();
    EXPECT_EQ(run[QStringLiteral("state")].toString(), QStringLiteral("running"));
    EXPECT_EQ(run[QStringLiteral("left")].toString(), QStringLiteral("2.5"));
    EXPECT_EQ(run[QStringLiteral("seconds")].toDouble(), 2.5);

    // After two one-second points, 2.5 − 2 leaves "0.5".
    record.append({5.0, 0.1, 0.5f});
    record.append({5.0, 0.2, 1.0f});
    run = waitForMessage()[QStringLiteral("run")].toObject();
    EXPECT_EQ(run[QStringLiteral("left")].toString(), QStringLiteral("0.5"));
    EXPECT_EQ(run[QStringLiteral("from")].toInt(), 0);
    EXPECT_EQ(run[QStringLiteral("power")].toArray(), (QJsonArray{0.5, 1.0}));

    record.append({5.0, 0.3, 1.5f});
    // After finishing, only the third point is sent. Average (0.5 + 1.0 + 1.5) / 3 = 1, peak 1.5,
    // and energy 3 matches 0.5 + 1.0 + 1.5 at one second each.
    record.finish();
    run = waitForMessage()[QStringLiteral("run")].toObject();
    EXPECT_EQ(run[QStringLiteral("state")].toString(), QStringLiteral("finished"));
    EXPECT_EQ(run[QStringLiteral("from")].toInt(), 2) << "only the points the pages do not have";
    EXPECT_EQ(run[QStringLiteral("power")].toArray(), (QJsonArray{1.5}));
    const QJsonObject results = run[QStringLiteral("results")].toObject();
    EXPECT_EQ(results[QStringLiteral("time")].toString(), record.results().time);
    EXPECT_EQ(results[QStringLiteral("average")].toString(), QStringLiteral("1"));
    EXPECT_EQ(results[QStringLiteral("powerMax")].toString(), QStringLiteral("1.5"));
    EXPECT_EQ(results[QStringLiteral("energy")].toString(), QStringLiteral("3"));

    // A page that connects now starts from every point.
    const QJsonObject snapshot = json(model.snapshot())[QStringLiteral("run")].toObject();
    EXPECT_EQ(snapshot[QStringLiteral("from")].toInt(), 0);
    EXPECT_EQ(snapshot[QStringLiteral("power")].toArray(), (QJsonArray{0.5, 1.0, 1.5}));
    EXPECT_EQ(snapshot[QStringLiteral("serial")].toInt(), serial);

    record.clear();
    run = waitForMessage()[QStringLiteral("run")].toObject();
    EXPECT_NE(run[QStringLiteral("serial")].toInt(), serial) << "a new run is a new serial";
    EXPECT_EQ(run[QStringLiteral("state")].toString(), QStringLiteral("idle"));
}

TEST_F(ClassPageModelTest, KeptRunsAreListedAndTheirFilesAreThoseTheProgramSaves)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RunLibrary library(folder.filePath(QStringLiteral("runs.sqlite")));
    ASSERT_TRUE(library.isOpen());
    RunRecord run;
    // Started 2026-03-31 10:05:07; the list shows the start to the minute.
    recordRun(run, 30, QDateTime(QDate(2026, 3, 31), QTime(10, 5, 7)));
    const std::optional<RunId> id = library.add(run, QStringLiteral("10Ω"));
    ASSERT_TRUE(id);

    model.setRunLibrary(&library);
    model.setActive(true);
    const QJsonObject runs = json(model.snapshot())[QStringLiteral("runs")].toObject();
    EXPECT_EQ(runs[QStringLiteral("total")].toInt(), 1);
    const QJsonObject listed = runs[QStringLiteral("list")].toArray()[0].toObject();
    EXPECT_EQ(listed[QStringLiteral("id")].toInteger(), *id);
    EXPECT_EQ(listed[QStringLiteral("condition")].toString(), QStringLiteral("10Ω"));
    EXPECT_EQ(listed[QStringLiteral("when")].toString(), QStringLiteral("2026/03/31 10:05"));
    EXPECT_EQ(listed[QStringLiteral("time")].toString(), QStringLiteral("30"));
    EXPECT_EQ(listed[QStringLiteral("mean")].toString(), run.results().average);
    EXPECT_EQ(listed[QStringLiteral("peak")].toString(), run.results().powerMax);
    EXPECT_EQ(listed[QStringLiteral("energy")].toString(), run.results().energy);

    // The result file as the result window would save it today, byte for byte.
    const CsvFileResult saved = saveResultCsv(folder.path(), QDateTime(kToday, QTime(12, 0)), run);
    ASSERT_TRUE(saved.ok());
    const std::optional<ClassPageFile> csv = model.runFile(*id, ClassPageContent::RunFile::Csv);
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->bytes, readAll(saved.path));
    EXPECT_EQ(csv->downloadName, QStringLiteral("Sample_20263311057.csv"));
    EXPECT_EQ(csv->contentType, "text/csv; charset=Shift_JIS");

    // The picture as the result window saves it, the main window's axes being the run's.
    const PictureFilesResult pictures =
        saveResultPicture(folder.path(), QStringLiteral("picture"), resultPictureData(run));
    ASSERT_TRUE(pictures.ok());
    // The model's picture matches the saved one only once the live record's power y axis equals
    // the kept run's.
    record.setYMaximum(GraphId::PowerOverTime, run.axes(GraphId::PowerOverTime).y);
    const std::optional<ClassPageFile> png = model.runFile(*id, ClassPageContent::RunFile::Png);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->bytes, readAll(pictures.pngPath));
    EXPECT_EQ(QImage::fromData(png->bytes).size(), QSize(2000, 1414));

    // An id not in the library gives no file.
    EXPECT_FALSE(model.runFile(*id + 1, ClassPageContent::RunFile::Csv));

    // A run kept or removed comes to the pages.
    updates.clear();
    // Adding to and removing from the library reach the pages without calling the model, so the
    // model must follow the library's changes itself.
    recordRun(run, 5, QDateTime(kToday, QTime(9, 0)));
    library.add(run);
    QJsonObject update = waitForMessage();
    EXPECT_EQ(update[QStringLiteral("runs")].toObject()[QStringLiteral("total")].toInt(), 2);
    library.remove(*id);
    update = waitForMessage();
    EXPECT_EQ(update[QStringLiteral("runs")].toObject()[QStringLiteral("total")].toInt(), 1);
    EXPECT_FALSE(model.runFile(*id, ClassPageContent::RunFile::Csv)) << "a removed run's file was kept";
}

TEST_F(ClassPageModelTest, ThePageIsOneDocumentThatAsksForNothingElsewhere)
{
    // The page is built without setActive, so it does not wait on sharing.
    const ClassPageFile page = model.page();
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    const QString html = QString::fromUtf8(page.bytes);

    // Its style and script are allowed by their hashes, nothing else by anything.
    const QRegularExpression inline_(QStringLiteral("<(style|script)>(.*?)</\\1>"),
                                     QRegularExpression::DotMatchesEverythingOption);
    auto blocks = inline_.globalMatch(html);
    int found = 0;
    while (blocks.hasNext()) {
        const QRegularExpressionMatch block = blocks.next();
        const QByteArray hash = "'sha256-" +
                                QCryptographicHash::hash(block.captured(2).toUtf8(), QCryptographicHash::Sha256)
                                    .toBase64() +
                                "'";
        EXPECT_TRUE(page.securityPolicy.contains(block.captured(1).toUtf8() + "-src " + hash))
            << block.captured(1).toStdString();
        ++found;
    }
    EXPECT_EQ(found, 2);
    EXPECT_TRUE(page.securityPolicy.startsWith("default-src 'none'"));

    // No address outside the page: no CDN, no fonts from elsewhere.
    EXPECT_FALSE(html.contains(QStringLiteral("http://")));
    EXPECT_FALSE(html.contains(QStringLiteral("https://")));
    EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("(src|href)=\"//"))));
    EXPECT_FALSE(html.contains(QStringLiteral("@import")));
    EXPECT_FALSE(html.contains(QStringLiteral("url(")));

    // These are the Japanese labels, language, live region and viewport the page must carry.
    for (const char* text : {"現在の発電量", "本日の発電量", "kWh", "再接続中…", "記録した測定",
                             "測定結果", "平均電力値", "最大瞬間電力値", "積算電力値", "lang=\"ja\"",
                             "aria-live=\"polite\"", "name=\"viewport\""})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
}

} // namespace
} // namespace pelmora
