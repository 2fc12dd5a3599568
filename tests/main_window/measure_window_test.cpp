/*
 * Checks the main window's form against tables: every named control with its widget type and
 * opening text, the four tabs with their picture and axis controls, fonts and colours, accessible
 * Japanese names, the typed part structs the window hands to its handlers, and the click signals.
 * The controls and tabs tables are shared by several tests, so a renamed control must change
 * wherever it appears in them. Each test gets a fresh window from the fixture and finds controls
 * by object name.
 */
#include "accessible_texts.h"
#include "main_window/measure_window.h"
#include "measure_window_access.h"
#include "measurement/picture_box.h"
#include "platform/window_placement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <set>

namespace {

using pelmora::MeasureWindow;

// Which widget class a control must be: QLabel, QLineEdit or QPushButton.
enum class Kind { Label, Box, Button };

struct Control
{
    const char* name;
    Kind kind;
    // Expected text as UTF-8; an empty string means the control opens blank.
    const char* text;
};

// Every named control outside the picture boxes, with its text when the window opens.
// All text boxes are read-only and centred.
const Control controls[] = {
    {"lblData1", Kind::Label, ""},
    {"txtValue1", Kind::Box, ""},
    {"lblUnit1", Kind::Label, ""},
    {"lblData2", Kind::Label, ""},
    {"txtValue2", Kind::Box, ""},
    {"lblUnit2", Kind::Label, ""},
    {"Label2", Kind::Label, "現在の発電量"},
    {"txtPower", Kind::Box, ""},
    {"Label4", Kind::Label, "W"},
    {"lblWhMsg", Kind::Label, "本日の発電量"},
    {"txtPowerToday", Kind::Box, ""},
    {"Label11", Kind::Label, "kWh"},
    {"lblRestMsg", Kind::Label, ""},
    {"lblCount", Kind::Label, ""},
    {"lblSecondMsg", Kind::Label, ""},
    {"lblMsg", Kind::Label, ""},
    {"cmdPortSet", Kind::Button, "ポート設定"},
    {"cmdMeasure", Kind::Button, "測　定"},
    {"cmdEnd", Kind::Button, "終　了"},
    {"cmdCompare", Kind::Button, "くらべる"},
    {"cmdBigView", Kind::Button, "大きく表示"},
    {"cmdClassPage", Kind::Button, "クラスに表示"},
    {"cmdPower_Second", Kind::Button, "1秒毎の数値"},
    {"cmdYchange", Kind::Button, "最大値の設定"},
    {"txtZero1", Kind::Box, ""},
    {"txtXmax1", Kind::Box, ""},
    {"txtYmax1", Kind::Box, ""},
    {"lblGraph1YLabel", Kind::Label, "No Data"},
    {"Label3", Kind::Label, "時間　[s]"},
    {"txtZero2", Kind::Box, ""},
    {"txtXmax2", Kind::Box, ""},
    {"txtYmax2", Kind::Box, ""},
    {"lblGraph2YLabel", Kind::Label, "No Data"},
    {"Label1", Kind::Label, "時間　[s]"},
    {"txtZero", Kind::Box, ""},
    {"txtXmax", Kind::Box, ""},
    {"txtYmax", Kind::Box, ""},
    {"Label5", Kind::Label, "電力[W]"},
    {"Label6", Kind::Label, "時間　[s]"},
    {"txtZero3", Kind::Box, ""},
    {"txtXmax3", Kind::Box, ""},
    {"txtYmax3", Kind::Box, ""},
    {"lblGraph3YLabel", Kind::Label, "No Data"},
    {"lblGraph3XLabel", Kind::Label, "No Data"},
};

struct Tab
{
    const char* caption;
    const char* picture;
    // The first three names are the zero, X maximum and Y maximum boxes, in that order;
    // TypedPartsAreTheNamedControls reads them by position.
    std::initializer_list<const char*> controls;
};

// Indexed by tab position, so the order must match the tabs of SSTab1.
const Tab tabs[] = {
    {"No Data", "picGraph1", {"txtZero1", "txtXmax1", "txtYmax1", "lblGraph1YLabel", "Label3"}},
    {"No Data", "picGraph2", {"txtZero2", "txtXmax2", "txtYmax2", "lblGraph2YLabel", "Label1"}},
    {"電　力", "picGraph", {"txtZero", "txtXmax", "txtYmax", "Label5", "Label6"}},
    {"電　圧　・　電　流",
     "picGraph3",
     {"txtZero3", "txtXmax3", "txtYmax3", "lblGraph3YLabel", "lblGraph3XLabel"}},
};

// The tables hold UTF-8 bytes; converting here makes Japanese text compare equal to the widgets'
// QString text.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class MeasureWindowTest : public ::testing::Test
{
protected:
    // findChild searches all descendants, so controls inside tab pages are found; it returns
    // nullptr for a missing name or for a widget of another class.
    template <class W> W* find(const char* name) { return window.findChild<W*>(q(name)); }

    MeasureWindow window;
};

TEST_F(MeasureWindowTest, EveryControlHasItsKindAndInitialText)
{
    for (const Control& c : controls) {
        // Names the control in any failure message from this iteration.
        SCOPED_TRACE(c.name);
        switch (c.kind) {
        case Kind::Label: {
            auto* label = find<QLabel>(c.name);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), q(c.text));
            break;
        }
        case Kind::Box: {
            auto* box = find<QLineEdit>(c.name);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), q(c.text));
            EXPECT_TRUE(box->isReadOnly());
            // Only the horizontal bits are compared, so any vertical alignment passes.
            EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            break;
        }
        case Kind::Button: {
            auto* button = find<QPushButton>(c.name);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), q(c.text));
            break;
        }
        }
    }
}

TEST_F(MeasureWindowTest, FourTabsEachWithItsPictureAndAxisControlsPowerTabInFront)
{
    auto* sstab = find<QTabWidget>("SSTab1");
    ASSERT_NE(sstab, nullptr);
    ASSERT_EQ(sstab->count(), 4);
    // The power tab, index 2, is in front when the window opens.
    EXPECT_EQ(sstab->currentIndex(), 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sstab->tabText(i), q(tabs[i].caption));
        QWidget* page = sstab->widget(i);
        auto* picture = find<QWidget>(tabs[i].picture);
        ASSERT_NE(picture, nullptr);
        // The picture must lie inside its own tab's page, at any depth.
        EXPECT_TRUE(page->isAncestorOf(picture));
        EXPECT_TRUE(picture->autoFillBackground());
        // The white background shows only because autoFillBackground is on.
        EXPECT_EQ(picture->palette().color(QPalette::Window), QColor(Qt::white));
        for (const char* name : tabs[i].controls) {
            auto* control = find<QWidget>(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(page->isAncestorOf(control)) << name;
        }
    }
}

TEST_F(MeasureWindowTest, FacesAndColoursThatCarryMeaning)
{
    const Ui::frmMeasure& ui = pelmora::test::MeasureWindowAccess::ui(window);
    const QLineEdit* power = ui.txtPower;
    // The present power stands out: 36 points, bold and red, with its caption and unit label in
    // the same red.
    EXPECT_EQ(power->font().pointSize(), 36);
    EXPECT_TRUE(power->font().bold());
    EXPECT_EQ(power->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(ui.Label2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(ui.Label4->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    for (const QLineEdit* bold : {ui.txtValue1, ui.txtValue2, ui.txtPowerToday})
        EXPECT_TRUE(bold->font().bold()) << bold->objectName().toStdString();

    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.palette().color(QPalette::Window), pelmora::windowYellow);
    EXPECT_EQ(window.windowTitle(), q("Pelmora"));
    // The maximize button is off while the close button stays.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(MeasureWindowTest, EveryControlSaysInJapaneseWhatItIs)
{
    // Collects every accessible name so that a repeat across controls is caught: insert() reports
    // false for a name already present.
    std::set<QString> names;
    auto check = [&](const char* objectName) {
        auto* widget = find<QWidget>(objectName);
        ASSERT_NE(widget, nullptr) << objectName;
        const QString name = pelmora::test::whatItIs(*widget);
        EXPECT_TRUE(pelmora::test::saysInJapaneseWhatItIs(*widget)) << objectName;
        EXPECT_TRUE(names.insert(name).second) << objectName << " repeats " << name.toStdString();
    };
    for (const Control& c : controls)
        check(c.name);
    for (const Tab& tab : tabs)
        check(tab.picture);
    // The tab widget itself needs a name of its own too.
    check("SSTab1");
}

// The parts the handlers get are the controls they are named after.
TEST_F(MeasureWindowTest, TypedPartsAreTheNamedControls)
{
    using pelmora::Meter;
    auto named = [](const QObject& control) { return control.objectName().toStdString(); };

    // What each meter's readout struct must point at: its value box, its name and unit labels, its
    // own tab index, its graph's Y label, and its label on the meter 2 over meter 1 graph.
    struct Readout
    {
        Meter meter;
        const char* value;
        const char* name;
        const char* unit;
        int tab;
        const char* graphYLabel;
        const char* graph3Label;
    };
    const Readout readouts[] = {
        {Meter::One, "txtValue1", "lblData1", "lblUnit1", 0, "lblGraph1YLabel", "lblGraph3XLabel"},
        {Meter::Two, "txtValue2", "lblData2", "lblUnit2", 1, "lblGraph2YLabel", "lblGraph3YLabel"},
    };
    for (const Readout& r : readouts) {
        const pelmora::MeterReadout readout = window.readout(r.meter);
        EXPECT_EQ(named(readout.value), r.value);
        EXPECT_EQ(named(readout.name), r.name);
        EXPECT_EQ(named(readout.unit), r.unit);
        EXPECT_EQ(readout.tab, r.tab);
        EXPECT_EQ(named(readout.graphYLabel), r.graphYLabel);
        EXPECT_EQ(named(readout.graph3Label), r.graph3Label);
    }
    EXPECT_EQ(named(window.powerBox()), "txtPower");
    EXPECT_EQ(named(window.energyBox()), "txtPowerToday");

    const pelmora::GraphPanel panel = window.graphPanel();
    EXPECT_EQ(named(panel.tabs), "SSTab1");
    // Listed in tab order, so index i pairs with tabs[i].
    const pelmora::GraphParts* graphs[] = {&panel.meter1OverTime, &panel.meter2OverTime,
                                           &panel.powerOverTime, &panel.meter2OverMeter1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The tab order of the graphs, and each graph's boxes on its own tab.
        EXPECT_EQ(named(graphs[i]->picture), tabs[i].picture);
        EXPECT_EQ(named(graphs[i]->zero), *tabs[i].controls.begin());
        EXPECT_EQ(named(graphs[i]->xMaximum), *(tabs[i].controls.begin() + 1));
        EXPECT_EQ(named(graphs[i]->yMaximum), *(tabs[i].controls.begin() + 2));
    }

    const pelmora::RunLabels labels = window.runLabels();
    EXPECT_EQ(named(labels.lblRestMsg), "lblRestMsg");
    EXPECT_EQ(named(labels.lblCount), "lblCount");
    EXPECT_EQ(named(labels.lblSecondMsg), "lblSecondMsg");
    EXPECT_EQ(named(labels.lblMsg), "lblMsg");
}

TEST_F(MeasureWindowTest, EachButtonSaysItWasPressed)
{
    // Each button paired with the signal the window must emit for it.
    const struct
    {
        const char* button;
        void (MeasureWindow::*signal)();
    } buttons[] = {
        {"cmdPortSet", &MeasureWindow::portSetClicked},
        {"cmdMeasure", &MeasureWindow::measureClicked},
        {"cmdPower_Second", &MeasureWindow::perSecondClicked},
        {"cmdYchange", &MeasureWindow::axisMaxClicked},
        {"cmdEnd", &MeasureWindow::endClicked},
        {"cmdCompare", &MeasureWindow::compareClicked},
        {"cmdBigView", &MeasureWindow::bigViewClicked},
        {"cmdClassPage", &MeasureWindow::classPageClicked},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The spies are created before any click, so every emission is counted.
    for (const auto& b : buttons)
        spies.push_back(std::make_unique<QSignalSpy>(&window, b.signal));
    // Buttons are pressed in table order; after pressing entry k, entries 0 to k have one emission
    // each and the rest none, so a click that emits a wrong or an extra signal changes a count.
    for (std::size_t pressed = 0; pressed < std::size(buttons); ++pressed) {
        find<QPushButton>(buttons[pressed].button)->click();
        for (std::size_t i = 0; i < std::size(buttons); ++i)
            EXPECT_EQ(spies[i]->count(), i <= pressed ? 1 : 0)
                << buttons[pressed].button << " -> " << buttons[i].button;
    }
}

} // namespace
