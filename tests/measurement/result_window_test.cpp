/*
 * Tests of the result window driven through a ResultHandler: the fixture records a two-second run,
 * creates a ResultWindow and hangs a handler on it with callbacks for the desktop path, a fixed
 * clock, the selected list row, the condition to keep and, in some tests, the comparison. Each
 * test clicks buttons or types into boxes, then checks the files written into a temporary folder,
 * the boxes ScriptedDialogs recorded and whether the window was deleted. Answers to dialogs must
 * be queued before the click that shows them. A closed window is only deleted once deferred
 * deletes are flushed, so tests flush them before looking at the QPointer.
 */
#include "accessible_texts.h"
#include "measurement/result_window.h"
#include "measurement/result_handler.h"
#include "measurement/result_csv.h"
#include "measurement/result_picture.h"
#include "measurement/run_record.h"
#include "refused_desktop.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace pelmora {
namespace {

using test::ScriptedDialogs;

// Windows that close are deleted through deleteLater; processing the posted DeferredDelete events
// here makes that happen now, so a QPointer to a closed window reads null.
void discardClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Text as the input method hands it over once a conversion is chosen: how Japanese (and Ω)
// reach a text box.
void commitText(QWidget& box, const QString& text)
{
    // An input method event carrying only a commit string inserts the whole text at once, with no
    // key events, the way a chosen conversion arrives.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&box, &event);
}

// Turns the guarded pointer into a reference and throws if the window is gone, so a test that goes
// on using a discarded window fails instead of dereferencing null.
ResultWindow& alive(const QPointer<ResultWindow>& form)
{
    ResultWindow* window = form.data();
    if (!window)
        throw std::logic_error("the result window was discarded");
    return *window;
}

class ResultWindowTest : public ::testing::Test
{
protected:
    // Its folder is the default desktop; tests may point the desktop at a subfolder that does not
    // exist yet.
    QTemporaryDir temp;
    // Read through a lambda at every save, so a test that reassigns it after SetUp changes where
    // the next save goes.
    QString desktop;
    RunRecord record;
    // Each row the handler hands to the selection callback, in order.
    std::vector<int> selectedRows;
    QStringList kept; // the conditions handed over to be kept
    ScriptedDialogs dialogs;
    // Becomes null when the window is deleted, which is how tests see that a click discarded it.
    QPointer<ResultWindow> form;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        desktop = temp.path();
        // Only meter 1 gets captions; meter 2's empty ones show up as the "No Data" heading of the
        // CSV.
        record.setCaptions({MeterCaptions{"電　圧", "電　圧 [V]"}, MeterCaptions{}});
        record.start("2", 2, {});
        // The power graph's axes go to 2 s and 20 W, the same as the PictureGraph used by the
        // picture test below.
        record.setYMaximum(GraphId::PowerOverTime, 20);
        record.setXMaximum(GraphId::PowerOverTime, 2);
        // The third value is the power: average (15.0 + 16.12) / 2 = 15.56 W, maximum 16.12 W,
        // total 15.0 + 16.12 = 31.12 J over 2 s, the numbers the window must show.
        record.append({12.5, 1.2, 15.0f});
        record.append({12.4, 1.3, 16.12f});
        record.finish();
        // The fixed clock 2006-09-21 14:05:09 gives the file names the tests expect: 2006, 9, 21,
        // 14, 5 and 9 strung together as Sample_20069211459.
        form = new ResultWindow;
        // The window shows the record's results as soon as it has a handler.
        new ResultHandler(alive(form), record, dialogs,
                          {[this] { return desktop; },
                           [] { return QDateTime(QDate(2006, 9, 21), QTime(14, 5, 9)); },
                           [this](int row) { selectedRows.push_back(row); },
                           [this](const QString& condition) { kept.push_back(condition); },
                           {}});
    }
    // Deleting through a null QPointer deletes nullptr, which does nothing, so windows already
    // discarded by a test are fine here.
    void TearDown() override { delete form; }

    // Finds a child by object name; the result is null when there is none, so tests assert before
    // dereferencing it.
    template <typename T> T* control(const char* name) const
    {
        return alive(form).findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(ResultWindowTest, ShowsTheFourResultsWithTheirCaptionsAndColours)
{
    EXPECT_EQ(alive(form).objectName(), "frmResult");
    EXPECT_EQ(alive(form).windowTitle(), "測定結果");
    // The window's background is pure yellow.
    EXPECT_EQ(alive(form).palette().color(QPalette::Window), QColor(255, 255, 0));

    // Each result has a value box, a caption and a unit, all three drawn in the same colour.
    struct Row
    {
        const char *box, *caption, *captionText, *unit, *unitText;
        QColor colour;
        const char* value;
    };
    const Row rows[] = {
        {"txtTime", "lblTime", "測定時間", "lblTimeUnit", "秒", QColor(0, 0, 0), "2"},
        {"txtAverage", "lblAverage", "平均電力値", "lblAverageUnit", "W", QColor(0, 0, 255),
         "15.56"},
        {"txtPower_Max", "lblPowerMax", "最大瞬間電力値", "lblPowerMaxUnit", "W", QColor(255, 0, 0),
         "16.12"},
        {"txtJule", "lblJule", "積算電力値", "lblJuleUnit", "J", QColor(128, 128, 0), "31.12"},
    };
    // Polishing applies the style before palettes and fonts are read; without it the colours
    // checked below may not be set yet.
    alive(form).ensurePolished();
    for (const Row& r : rows) {
        auto* box = control<QLineEdit>(r.box);
        auto* caption = control<QLabel>(r.caption);
        auto* unit = control<QLabel>(r.unit);
        ASSERT_TRUE(box && caption && unit) << r.box;
        box->ensurePolished();
        caption->ensurePolished();
        unit->ensurePolished();
        EXPECT_EQ(box->text(), r.value);
        EXPECT_TRUE(box->isReadOnly());
        // Only the horizontal bits are compared, since the box may also carry a vertical
        // alignment.
        EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(box->font().bold());
        EXPECT_EQ(caption->text(), r.captionText);
        EXPECT_EQ(unit->text(), r.unitText);
        EXPECT_EQ(box->palette().color(QPalette::Text), r.colour) << r.box;
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), r.colour) << r.caption;
        EXPECT_EQ(unit->palette().color(QPalette::WindowText), r.colour) << r.unit;
    }
    EXPECT_EQ(control<QLabel>("lblTitle")->text(), "測定結果");
    EXPECT_EQ(control<QLabel>("lblNote")->text(),
              "デスクトップ上に測定結果を書き込んだCSV形式のファイルを作成する事ができます。");
    EXPECT_EQ(control<QPushButton>("cmdMakeFile")->text(), "保存");
    EXPECT_EQ(control<QPushButton>("cmdCheck")->text(), "閉じる");
    EXPECT_EQ(control<QPushButton>("cmdSavePicture")->text(), "グラフを画像で保存");
    EXPECT_EQ(control<QPushButton>("cmdCopyPicture")->text(), "コピー");

    // Every label, line edit and push button in the window must pass the accessible-text check.
    for (QWidget* w : alive(form).findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPushButton*>(w)) {
            EXPECT_TRUE(pelmora::test::saysInJapaneseWhatItIs(*w)) << w->objectName().toStdString();
        }
    }
}

TEST_F(ResultWindowTest, TheConditionIsKeptWhenTypingIsOverAndLeavesTheFileAsItWas)
{
    alive(form).present();
    auto* caption = control<QLabel>("lblCondition");
    auto* box = control<QLineEdit>("txtCondition");
    ASSERT_TRUE(caption && box);
    EXPECT_EQ(caption->text(), "条件");
    EXPECT_EQ(caption->buddy(), box);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(box->accessibleName(), "測定の条件");

    // Kept when Enter ends the typing (or the focus leaves the box); not at every key.
    commitText(*box, QStringLiteral("10\u03a9"));
    // A commit alone keeps nothing; only the end of typing does.
    EXPECT_TRUE(kept.isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(kept, QStringList({"10\u03a9"}));
    // Enter again with unchanged text hands nothing over: only a changed condition is kept.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(kept.size(), 1) << "nothing new to keep";
    QTest::keyClicks(box, QStringLiteral(" LED"));
    // Enter on the keypad ends the typing as well.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(kept.last(), "10\u03a9 LED");

    // The result file is the same as without a condition.
    QTemporaryDir elsewhere;
    // The CSV is written directly with the same clock and record, to compare its bytes with what
    // the window writes.
    const QDateTime now(QDate(2006, 9, 21), QTime(14, 5, 9));
    ASSERT_TRUE(saveResultCsv(elsewhere.path(), now, record).error.isEmpty());
    // Saving also closes the window, so deferred deletes are flushed before the files are read.
    alive(form).saveButton().click();
    discardClosedWindows();
    QFile withCondition(QDir(desktop).filePath("Sample_20069211459.csv"));
    QFile without(QDir(elsewhere.path()).filePath("Sample_20069211459.csv"));
    ASSERT_TRUE(withCondition.open(QIODevice::ReadOnly) && without.open(QIODevice::ReadOnly));
    EXPECT_EQ(withCondition.readAll(), without.readAll());

    // A new run starts without one; what was typed for the last goes first. So does what was
    // typed when the window goes.
    form = new ResultWindow;
    new ResultHandler(alive(form), record, dialogs,
                      {{}, {}, {}, [this](const QString& condition) { kept.push_back(condition); }, {}});
    kept.clear();
    commitText(*control<QLineEdit>("txtCondition"), QStringLiteral("速く回す"));
    // Starting a new run hands over what was typed and not yet kept, then empties the box.
    record.clear();
    EXPECT_EQ(kept, QStringList({"速く回す"}));
    EXPECT_TRUE(control<QLineEdit>("txtCondition")->text().isEmpty());
    QTest::keyClicks(control<QLineEdit>("txtCondition"), QStringLiteral("5V"));
    // Deleting the window keeps text that was typed but never ended with Enter.
    delete form;
    EXPECT_EQ(kept, QStringList({"速く回す", "5V"}));
}

TEST_F(ResultWindowTest, CompareKeepsTheConditionTypedAndOpensTheComparison)
{
    // With no comparison callback given, the button stays hidden.
    EXPECT_TRUE(control<QPushButton>("cmdCompare")->isHidden()) << "nothing to open";

    // Rebuilt with both callbacks logging into one list, so the order keep-then-open can be
    // checked.
    delete form;
    QStringList events;
    form = new ResultWindow;
    new ResultHandler(alive(form), record, dialogs,
                      {{}, {}, {}, [&](const QString& condition) { events << "kept " + condition; },
                       [&] { events << "opened"; }});
    alive(form).present();
    auto* compare = control<QPushButton>("cmdCompare");
    ASSERT_FALSE(compare->isHidden());
    EXPECT_EQ(compare->text(), "くらべる");
    commitText(*control<QLineEdit>("txtCondition"), QStringLiteral("LED"));
    compare->click();
    EXPECT_EQ(events, QStringList({"kept LED", "opened"}));
    EXPECT_TRUE(alive(form).isVisible()) << "the results stay";
}

TEST_F(ResultWindowTest, OpensCentredWithAFixedBorderAndTheFocusOnClose)
{
    alive(form).present();
    const Qt::WindowFlags flags = alive(form).windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(alive(form).minimumSize(), alive(form).maximumSize());
    const QPoint centre = alive(form).screen()->availableGeometry().center();
    // Centred on the screen's available area to within 2 pixels, allowing for rounding.
    EXPECT_LE((alive(form).frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(alive(form).focusWidget(), &alive(form).closeButton());
    EXPECT_FALSE(alive(form).isModal());
}

TEST_F(ResultWindowTest, CloseDiscardsTheWindowAndWritesNothing)
{
    alive(form).present();
    alive(form).closeButton().click();
    // Close does not delete at once; the deletion is deferred until posted events are processed.
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(QDir(desktop).isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(selectedRows.empty()) << "the lists are not touched";

    // The title bar's close box does the same.
    form = new ResultWindow;
    alive(form).present();
    alive(form).close();
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
}

TEST_F(ResultWindowTest, SaveWritesTheFileSilentlyAndDiscardsTheWindow)
{
    alive(form).present();
    alive(form).saveButton().click();
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(dialogs.shown().empty());

    QFile file(QDir(desktop).filePath("Sample_20069211459.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV is Shift_JIS with CRLF line ends.
    QStringDecoder decoder("Shift_JIS");
    const QStringList lines = QString(decoder(file.readAll())).split("\r\n");
    EXPECT_EQ(lines.mid(1, 4), QStringList({"測定時間: 2秒", "平均電力値: 15.56W",
                                            "最大瞬間電力値: 16.12W", "積算電力値: 31.12J"}));
    EXPECT_EQ(lines.value(5), "時　間 [s],電　力 [W],電　圧 [V],No Data")
        << "the headers as the per-second window shows them";
    // The second reading: second 2, power 16.12, then meter 1 (12.4 V) and meter 2 (1.3).
    EXPECT_EQ(lines.value(7), "2,16.12,12.4,1.3");
    // Row 1 is the second of the two readings, the last one written.
    EXPECT_EQ(selectedRows, std::vector<int>{1}) << "the last row written stays selected";
}

TEST_F(ResultWindowTest, AFailedSaveSaysWhyAndKeepsTheResults)
{
    // The desktop folder does not exist yet, so the save fails; the Ok answer is queued before the
    // click that shows the box.
    desktop = QDir(temp.path()).filePath("Desktop");
    alive(form).present();
    dialogs.answerMessages({MessageResult::Ok});
    alive(form).saveButton().click();
    discardClosedWindows();

    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(alive(form).isVisible());
    EXPECT_EQ(alive(form).resultTexts().powerMax, "16.12");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const test::ShownBox& box = dialogs.shown()[0];
    EXPECT_EQ(box.icon, MessageIcon::Error);
    // Error box offering Ok and SaveElsewhere, with SaveElsewhere as the default; the queued Ok
    // declines it, so no other dialog follows and the window stays open.
    EXPECT_EQ(box.buttons, MessageButtons::OkSaveElsewhere);
    EXPECT_EQ(box.defaultButton, MessageResult::SaveElsewhere);
    EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(desktop))) << box.text.toStdString();
    EXPECT_FALSE(box.title.isEmpty());

    // Once the folder is there, saving again works.
    ASSERT_TRUE(QDir().mkpath(desktop));
    alive(form).saveButton().click();
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(QDir(desktop).entryList(QDir::Files), QStringList({"Sample_20069211459.csv"}));
}

TEST_F(ResultWindowTest, PictureButtonsWriteBesideTheCsvNamesAndKeepTheWindow)
{
    alive(form).present();
    // The axes, points and results are the record's.
    const PictureGraph power{"電　力", "時間　[s]", "電力[W]", 2, 20, false, {}};
    alive(form).savePictureButton().click();
    alive(form).copyPictureButton().click();
    discardClosedWindows();

    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(alive(form).isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(QDir(desktop).entryList(QDir::Files),
              QStringList({"Sample_20069211459.pdf", "Sample_20069211459.png"}));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(2000, 1414));
    // Page points are scaled to pixels; toPoint rounds to the nearest pixel.
    const QPointF last = resultPagePoint(2, power, {2, 16.12}) * kResultPictureScale;
    EXPECT_EQ(copied.pixelColor(last.toPoint()), QColor(255, 0, 0)) << "the run's last power";
    // A PNG may load in a different pixel format, so it is converted before the comparison.
    EXPECT_EQ(
        copied,
        QImage(QDir(desktop).filePath("Sample_20069211459.png")).convertToFormat(copied.format()))
        << "the clipboard holds the same picture";

    // The CSV save still takes its own name and closes the window.
    alive(form).saveButton().click();
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(QFile::exists(QDir(desktop).filePath("Sample_20069211459.csv")));
}

TEST_F(ResultWindowTest, AFailedPictureSaveSaysWhy)
{
    // The window is never shown: saving the picture works on a hidden window too.
    desktop = QDir(temp.path()).filePath("Desktop");
    dialogs.answerMessages({MessageResult::Ok});
    alive(form).savePictureButton().click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QDir::toNativeSeparators(desktop)));
    EXPECT_FALSE(form.isNull());
}

// The desktop refuses every new file, even an administrator's (as a desktop under Controlled
// Folder Access refuses Pelmora): the user is offered another place, and the file goes there
// under its own name; the window then names that folder.
TEST_F(ResultWindowTest, ARefusedSaveGoesToTheChosenPlaceAndTheWindowSaysWhere)
{
    const QString usb = QDir(temp.path()).filePath("USB");
    QDir().mkpath(usb);
    // Creating a file under /sys is refused, which triggers the refused-save path.
    desktop = QStringLiteral("/sys");
    alive(form).present();
    dialogs.answerMessages({MessageResult::SaveElsewhere});
    // The chosen file name is ignored; only its folder is used, and the files keep their Sample_
    // names there.
    dialogs.answerPaths({usb + "/renamed.csv"});
    alive(form).savePictureButton().click();

    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(test::kRefusedOrReadOnly))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(dialogs.shown()[1].kind, test::ShownBox::Kind::SaveFile);
    // The save dialog suggests the picture's own name.
    EXPECT_TRUE(dialogs.shown()[1].defaultText.endsWith("/Sample_20069211459.png"));
    EXPECT_EQ(QDir(usb).entryList(QDir::Files),
              QStringList({"Sample_20069211459.pdf", "Sample_20069211459.png"}));
    // The window now shows the folder that was chosen.
    EXPECT_EQ(alive(form).saveFolderText(), "保存先: " + QDir::toNativeSeparators(usb));

    // The CSV follows to the folder now in force, without asking.
    dialogs.clear();
    alive(form).saveButton().click();
    discardClosedWindows();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(QFile::exists(QDir(usb).filePath("Sample_20069211459.csv")));
}

TEST_F(ResultWindowTest, TheSaveFolderCanBeChosenBeforehandAndSetBackToTheDesktop)
{
    EXPECT_EQ(alive(form).saveFolderText(), "保存先: " + QDir::toNativeSeparators(desktop));
    auto* back = control<QPushButton>("cmdDesktopFolder");
    ASSERT_NE(back, nullptr);
    // The back-to-desktop button is disabled while the desktop is already the save folder.
    EXPECT_FALSE(back->isEnabled()) << "already the desktop";

    const QString share = QDir(temp.path()).filePath("理科/6年1組");
    QDir().mkpath(share);
    // The first folder choice is cancelled (nullopt), the second picks the share.
    dialogs.answerPaths({std::nullopt, share});
    control<QPushButton>("cmdSaveFolder")->click();
    EXPECT_EQ(alive(form).saveFolderText(), "保存先: " + QDir::toNativeSeparators(desktop))
        << "a cancelled choice changes nothing";
    control<QPushButton>("cmdSaveFolder")->click();
    EXPECT_EQ(dialogs.shown().back().kind, test::ShownBox::Kind::Folder);
    EXPECT_EQ(alive(form).saveFolderText(), "保存先: " + QDir::toNativeSeparators(share));
    EXPECT_TRUE(back->isEnabled());

    // Remembered: a window of a later run saves there too.
    {
        // A separate window on the same record shows the share, so the chosen folder outlives the
        // window that chose it.
        ResultWindow later;
        new ResultHandler(later, record, dialogs, {[this] { return desktop; }, {}, {}, {}, {}});
        EXPECT_EQ(later.saveFolderText(), "保存先: " + QDir::toNativeSeparators(share));
    }

    // Back to the desktop: the button disables itself again, and the next save leaves the share
    // folder empty.
    back->click();
    EXPECT_EQ(alive(form).saveFolderText(), "保存先: " + QDir::toNativeSeparators(desktop));
    EXPECT_FALSE(back->isEnabled());
    alive(form).saveButton().click();
    EXPECT_TRUE(QFile::exists(QDir(desktop).filePath("Sample_20069211459.csv")));
    EXPECT_TRUE(QDir(share).isEmpty());
}

TEST(ResultWindowFactory, CreatesAWiredHiddenWindow)
{
    RunRecord record;
    ScriptedDialogs dialogs;
    // The factory returns a window that is not yet shown, with its handler as a child.
    QPointer<ResultWindow> form = ResultHandler::createWindow(record, dialogs);
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(alive(form).isVisible());
    EXPECT_NE(alive(form).findChild<ResultHandler*>(), nullptr);
    // The factory-made window is discarded by its close button like the others.
    alive(form).closeButton().click();
    discardClosedWindows();
    EXPECT_TRUE(form.isNull());
}

} // namespace
} // namespace pelmora
