// The per-second values window and the axis-maximum dialog on their own: what they hold when
// created, the lists as the run and the save use them, and the dialog's load handling.
#include "accessible_texts.h"
#include "measurement/graph.h"
#include "measurement/run_graphs.h"
#include "measurement/run_record.h"
#include "measurement/picture_box.h"
#include "measurement/per_second_window.h"
#include "measurement/axis_dialog.h"
#include "measurement/axis_dialog_handler.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace pelmora {
namespace {

// Every control a user reads or operates says what it is to assistive technology.
void expectAccessibleNames(const QWidget& window)
{
    // The window itself must have a name; each label, line edit, list and button must say in
    // Japanese what it is, and each combo must at least have a name.
    EXPECT_FALSE(window.accessibleName().isEmpty()) << window.objectName().toStdString();
    const auto controls = window.findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        if (qobject_cast<const QLabel*>(control) || qobject_cast<const QLineEdit*>(control) ||
            qobject_cast<const QListWidget*>(control) ||
            qobject_cast<const QPushButton*>(control)) {
            // The combo's own line edit is named through its combo.
            if (qobject_cast<const QComboBox*>(control->parentWidget()))
                continue;
            EXPECT_TRUE(test::saysInJapaneseWhatItIs(*control))
                << control->objectName().toStdString();
        }
        if (qobject_cast<const QComboBox*>(control)) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->objectName().toStdString();
        }
    }
}

bool yellow(const QWidget& window)
{
    // The colour only shows when the background is filled, so both are required.
    return window.autoFillBackground() &&
           window.palette().color(QPalette::Window) == QColor(255, 255, 0);
}

// Checks a freshly built per-second window against its design, before any sample or record reaches
// it.
TEST(PerSecondForm, StartsWithItsHeadersEmptyListsAndNoCloseBox)
{
    PerSecondWindow form;
    EXPECT_EQ(form.objectName(), "frmSecond");
    EXPECT_EQ(form.windowTitle(), "1秒毎の数値");
    EXPECT_TRUE(yellow(form));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.meter1ColumnName().text(), "No Data");
    EXPECT_EQ(form.meter2ColumnName().text(), "No Data");
    EXPECT_EQ(form.powerColumnName().text(), "電\u3000力 [W]");
    // The three headers are line edits shown as read-only column titles.
    for (const QLineEdit* header : {&form.meter1ColumnName(), &form.meter2ColumnName(), &form.powerColumnName()}) {
        EXPECT_TRUE(header->isReadOnly());
        EXPECT_EQ(header->alignment(), Qt::AlignCenter);
        EXPECT_DOUBLE_EQ(header->font().pointSizeF(), 20.25);
    }
    for (const QListWidget* list :
         {&form.meter1List(), &form.meter2List(), &form.powerList()})
        EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 14.25);
    EXPECT_EQ(form.closeButton().text(), "閉じる");
    EXPECT_TRUE(form.powerEntries().isEmpty());
    expectAccessibleNames(form);
}

// The three lists grow in step, one row per second, and selecting a row selects it in all three.
TEST(PerSecondForm, ListsKeepTheOrderOfTheSecondsAndSurviveAClose)
{
    PerSecondWindow form;
    form.appendSample("12", "250", "3");
    form.appendSample("9.5", "10", "0.095");
    form.appendSample("-1", "1", "-0.001");
    EXPECT_EQ(form.data1Entries(), QStringList({"12", "9.5", "-1"}));
    EXPECT_EQ(form.data2Entries(), QStringList({"250", "10", "1"}));
    EXPECT_EQ(form.powerEntries(), QStringList({"3", "0.095", "-0.001"}));

    form.selectRow(2);
    for (const QListWidget* list :
         {&form.meter1List(), &form.meter2List(), &form.powerList()})
        EXPECT_EQ(list->currentRow(), 2);

    // A close asked for by the window system only hides it: the samples are still to be saved.
    form.show();
    // close() returns false because the close is refused, yet the window ends hidden and keeps its
    // samples.
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.powerEntries().size(), 3);

    // clearLists empties all three lists at once.
    form.clearLists();
    EXPECT_TRUE(form.data1Entries().isEmpty());
    EXPECT_TRUE(form.data2Entries().isEmpty());
    EXPECT_TRUE(form.powerEntries().isEmpty());
}

// A followed record drives the window: its samples, its clearing and its meter captions all reach
// the lists and headers.
TEST(PerSecondForm, FollowsTheRunRecord)
{
    RunRecord record;
    record.append({12, 250, 3});
    PerSecondWindow form;
    // A stale row shows that follow() replaces what the lists held with the record's samples.
    form.appendSample("stale", "stale", "stale");

    // A window made during a run shows the samples so far, then every new one.
    form.follow(record);
    EXPECT_EQ(form.data1Entries(), QStringList({"12"}));
    // The expected strings show the formatting: 1/3 to fifteen significant digits, and small or
    // large values in exponent form with a capital E and a two-digit exponent.
    record.append({1.0 / 3, -0.000012, 1e7f});
    EXPECT_EQ(form.data1Entries(), QStringList({"12", "0.333333333333333"}));
    EXPECT_EQ(form.data2Entries(), QStringList({"250", "-1.2E-05"}));
    EXPECT_EQ(form.powerEntries(), QStringList({"3", "1E+07"}));

    // Clearing the record empties the three lists without a call on the window.
    record.clear();
    EXPECT_TRUE(form.data1Entries().isEmpty() && form.data2Entries().isEmpty() &&
                form.powerEntries().isEmpty());

    // The columns are named as the run names its meters, and renamed with them.
    EXPECT_EQ(form.meter1ColumnName().text(), "No Data");
    // The second text of each MeterCaptions becomes the column header; the power header keeps its
    // text.
    record.setCaptions({MeterCaptions{"電　圧", "電　圧 [V]"}, MeterCaptions{"電　流", "電　流 [mA]"}});
    EXPECT_EQ(form.meter1ColumnName().text(), "電　圧 [V]");
    EXPECT_EQ(form.meter2ColumnName().text(), "電　流 [mA]");
    EXPECT_EQ(form.powerColumnName().text(), "電　力 [W]");
}

// The axis dialog as built: title, yellow, a close box only, meter names and units before any
// record, and the fixed texts of its labels.
TEST(AxisMaximumForm, HasItsCaptionsButtonsAndACloseBox)
{
    AxisDialog form;
    EXPECT_EQ(form.objectName(), "frmYmax");
    EXPECT_EQ(form.windowTitle(), "最大値の設定");
    EXPECT_TRUE(yellow(form));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.meter1Name().text(), "No Data");
    EXPECT_EQ(form.meter2Name().text(), "No Data");
    EXPECT_EQ(form.meter1Unit().text(), "");
    EXPECT_TRUE(form.meter1Name().font().bold());
    EXPECT_EQ(form.okButton().text(), "OK");
    EXPECT_EQ(form.cancelButton().text(), "キャンセル");
    for (const QComboBox* combo : {&form.meter1Maximum(), &form.meter2Maximum(), &form.powerMaximum()}) {
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(combo->count(), 0); // filled by its load handling
    }
    // Collects every label's text once, so the count and membership checks below share one list.
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel* label : form.findChildren<QLabel*>())
            all << label->text();
        return all;
    }();
    EXPECT_EQ(texts.count("～ Y軸最大値"), 3);
    EXPECT_TRUE(texts.contains("電力グラフ"));
    EXPECT_TRUE(texts.contains("W"));
    EXPECT_TRUE(
        texts.contains("※上記のY軸の最大値は、同時に、電圧・電流グラフのX軸の最大値となります。"));
    EXPECT_TRUE(
        texts.contains("※上記のY軸の最大値は、同時に、電圧・電流グラフのY軸の最大値となります。"));
    expectAccessibleNames(form);
}

// Creating the handler fills each combo with 1000 down to 1 and presets it from the record's
// texts.
TEST(AxisMaximumForm, LoadHandlingFillsTheChoicesAndPresetsThemFromTheRecord)
{
    struct Case
    {
        QString box;
        int row; // the choice selected, -1 for a text outside the list
    };
    // Choice n sits at row 1000 − n, so 100 is row 900 and 1 is row 999; 2.5 and the empty text
    // are in no row, and only the shown text is checked.
    const Case cases[] = {{"100", 900}, {"1000", 0}, {"1", 999}, {"2.5", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        AxisDialog form;
        RunRecord record;
        // The box text is passed alongside the number, and the dialog shows that text.
        record.setYMaximum(GraphId::Meter1OverTime, 0, c.box);
        // With no text given, the number 50 is shown as 50.
        record.setYMaximum(GraphId::Meter2OverTime, 50);
        // Its load handling runs when it is constructed, since the combos are read right after.
        new AxisDialogHandler(form, record, {}, {});
        QStringList expected;
        for (int i = 1000; i >= 1; --i)
            expected << QString::number(i);
        for (QComboBox* combo : {&form.meter1Maximum(), &form.meter2Maximum(), &form.powerMaximum()}) {
            QStringList choices;
            for (int i = 0; i < combo->count(); ++i)
                choices << combo->itemText(i);
            EXPECT_EQ(choices, expected);
        }
        EXPECT_EQ(form.meter1Maximum().currentText(), c.box);
        if (c.row >= 0) {
            EXPECT_EQ(form.meter1Maximum().currentIndex(), c.row);
        }
        EXPECT_EQ(form.meter2Maximum().currentText(), "50");
        // The power maximum was never set on this record, so this is the preset without a setting.
        EXPECT_EQ(form.powerMaximum().currentText(), "600");
    }
}

// OK compares each setting with what it was and redraws only the graphs it touches.
TEST(AxisMaximumForm, OkRedrawsOnlyTheGraphsWhoseSettingChanged)
{
    // Each graph gets its own picture and three line edits; the characteristic graph takes its
    // limits from the first two graphs' maxima.
    std::array<PictureBox, 4> pictures;
    std::array<QLineEdit, 12> boxes;
    Graph meter1(Graph::Kind::Time, pictures[0], boxes[0], boxes[1], boxes[2]);
    Graph meter2(Graph::Kind::Time, pictures[1], boxes[3], boxes[4], boxes[5]);
    Graph power(Graph::Kind::Time, pictures[2], boxes[6], boxes[7], boxes[8]);
    Graph characteristic(Graph::Kind::Characteristic, pictures[3], boxes[9], boxes[10], boxes[11]);
    // A fixed size gives every picture the same pixel grid for the probe at (1, 1).
    for (PictureBox& picture : pictures)
        picture.setFixedSize(101, 51);
    RunRecord record;
    const std::array<Graph*, 4> graphs{&meter1, &meter2, &power, &characteristic};
    RunGraphs shown(record, graphs);
    shown.showAll();
    // Reports for each graph whether the point (1, 1) is red; OK's redraw clears the plotted
    // point, so false marks a redrawn graph.
    auto plotted = [&] {
        std::vector<bool> red;
        for (Graph* graph : graphs)
            red.push_back(graph->picture().image().pixel(
                              graph->picture().toPixels({1, 1}).toPoint()) == qRgb(255, 0, 0));
        return red;
    };

    AxisDialog form;
    new AxisDialogHandler(form, record, {}, {});
    // Only the first meter's maximum is edited before OK.
    form.meter1Maximum().setEditText("50");
    for (Graph* graph : graphs)
        graph->plot(1, 1);
    form.okButton().click();
    // Graph 1's Y maximum changed; graph 3 takes 50 and 100 in place of 100 and 10.
    EXPECT_EQ(plotted(), std::vector<bool>({false, true, true, false}));
    EXPECT_EQ(meter1.axes().yMaximum, 50);
    EXPECT_EQ(characteristic.axes().xMaximum, 50);
    EXPECT_EQ(characteristic.axes().yMaximum, 100);

    // Plotting again, then OK with no change, must leave all four points in place.
    for (Graph* graph : graphs)
        graph->plot(1, 1);
    form.okButton().click();
    EXPECT_EQ(plotted(), std::vector<bool>({true, true, true, true})) << "nothing changed";

    // Another text of the same number is another setting, as the box shows it.
    form.powerMaximum().setEditText("600.0");
    form.okButton().click();
    // The preset power text 600 became 600.0, so only the power graph redraws, and its box now
    // shows the typed text.
    EXPECT_EQ(plotted(), std::vector<bool>({true, true, false, true}));
    EXPECT_EQ(boxes[8].text(), "600.0");
}

} // namespace
} // namespace pelmora
