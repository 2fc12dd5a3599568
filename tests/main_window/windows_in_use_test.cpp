// The program's windows as a teacher operates them with the keyboard and hears them through a
// screen reader: Enter on the focused button, typing into the axis-maximum boxes, and what
// each control announces.
#include "main_window/title_window.h"
#include "quiet_controller.h"
#include "scripted_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

using pelmora::MeasureController;
using pelmora::test::ScriptedDialogs;

// Each test starts the controller with scripted dialogs and every program window already created,
// then finds windows and controls by object name the way a user would reach them.
class WindowsInUse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is handed log and dialogs; it is declared after them, so it is also
        // destroyed before them.
        controller = pelmora::test::makeQuietController(log, dialogs);
        controller->startUp();
        // Every window of the program, created as the program creates them.
        internals(*controller).perSecondWindow().use();
        internals(*controller).axisDialog().use();
        internals(*controller).timedRun().resultWindow().use();
        internals(*controller).bigView().use();
    }

    void TearDown() override
    {
        // Resetting first lets the flush below destroy widgets scheduled with deleteLater,
        // including any scheduled while the controller is destroyed, before the next test looks
        // windows up by name.
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Scans every top-level widget and returns the first whose object name matches; a missing
    // window throws, which gtest reports as a failure naming the window.
    static QWidget& window(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name)
                return *top;
        throw std::logic_error("no window " + name.toStdString());
    }

    // findChild matches both type and object name, so a control of another type counts as missing
    // and throws.
    template <class Control> static Control& control(const QString& windowName, const char* name)
    {
        auto* found = window(windowName).findChild<Control*>(QString::fromLatin1(name));
        if (found == nullptr)
            throw std::logic_error(std::string("no control ") + name);
        return *found;
    }

    // The keyboard focus on a control of its shown, active window, as a click or Tab puts it.
    static void focus(QWidget& control)
    {
        QWidget* top = control.window();
        top->show();
        top->raise();
        QApplication::setActiveWindow(top);
        // ASSERT here only leaves this helper, so a test goes on after a failed activation; the
        // failure is still recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top)) << top->objectName().toStdString();
        // TabFocusReason gives the focus as keyboard navigation would; the check confirms the
        // control accepted it.
        control.setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), &control) << control.objectName().toStdString();
    }

    // A key pressed on the keyboard goes to the focused control.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // The controls of one window, not of the windows it owns.
    template <class Control> static QList<Control*> controlsOf(QWidget& top)
    {
        // findChildren also returns controls of windows owned by top; their window() is that other
        // window, so they are dropped.
        QList<Control*> own;
        for (Control* c : top.findChildren<Control*>())
            if (c->window() == &top)
                own << c;
        return own;
    }

    // The five windows the fixture expects after SetUp; the title window is not one of them.
    static QList<QWidget*> allWindows()
    {
        return {&window("frmMeasure"), &window("frmSecond"), &window("frmYmax"),
                &window("frmResult"), &window("frmBigView")};
    }

    QStringList log;
    ScriptedDialogs dialogs;
    std::unique_ptr<MeasureController> controller;
};

// Return and keypad Enter (Key_Enter with KeypadModifier) must each click the focused button
// exactly once, in every window.
TEST_F(WindowsInUse, EnterPressesTheFocusedButtonInEveryWindow)
{
    struct Row
    {
        const char* window;
        const char* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The result window comes last: its close discards it.
    const Row rows[] = {
        {"frmMeasure", "cmdPower_Second", Qt::Key_Return, Qt::NoModifier},
        {"frmMeasure", "cmdYchange", Qt::Key_Enter, Qt::KeypadModifier},
        {"frmSecond", "cmdClose", Qt::Key_Enter, Qt::KeypadModifier},
        {"frmYmax", "cmdOK", Qt::Key_Return, Qt::NoModifier},
        {"frmBigView", "cmdTheme", Qt::Key_Return, Qt::NoModifier},
        {"frmResult", "cmdCheck", Qt::Key_Return, Qt::NoModifier},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        auto& button = control<QPushButton>(QString::fromLatin1(r.window), r.button);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        focus(button);
        press(r.key, r.modifiers);
        EXPECT_EQ(clicked.count(), 1);
    }
    // What the clicks did.
    EXPECT_EQ(control<QPushButton>("frmBigView", "cmdTheme").text(), QStringLiteral("明るくする"))
        << "the big view went dark";
    // The per-second Close and the axis OK presses hid their windows.
    EXPECT_FALSE(internals(*controller).perSecondWindow()->isVisible());
    EXPECT_FALSE(internals(*controller).axisDialog()->isVisible());
    EXPECT_TRUE(internals(*controller).axisDialog().exists()) << "OK hides the dialog, cancel would discard it";
    // The result window's close schedules its deletion; it is gone only once DeferredDelete events
    // are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(internals(*controller).timedRun().resultWindow().exists());
}

TEST_F(WindowsInUse, NoButtonIsADefaultThatEnterPressesFromElsewhere)
{
    QList<QPushButton*> buttons;
    for (QWidget* top : allWindows())
        buttons += controlsOf<QPushButton>(*top);
    // Twenty buttons in all, summed in allWindows() order; a changed count means a window gained
    // or lost a button.
    ASSERT_EQ(buttons.size(), 8 + 1 + 7 + 2 + 2);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QPushButton* button : buttons) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }

    // Enter where the focus is on no button: a value box, a list, a typed axis maximum.
    focus(control<QLineEdit>("frmMeasure", "txtPower"));
    press(Qt::Key_Return);
    focus(control<QListWidget>("frmSecond", "lstPowerList"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    focus(control<QComboBox>("frmYmax", "cboYmax1"));
    press(Qt::Key_Return);
    focus(control<QLineEdit>("frmResult", "txtCondition"));
    press(Qt::Key_Return);
    // Nor do modified Enter presses click the focused button.
    focus(control<QPushButton>("frmMeasure", "cmdMeasure"));
    press(Qt::Key_Return, Qt::ControlModifier);

    // Every spy is checked, so a click on any of the twenty buttons fails and names that button.
    for (std::size_t i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->count(), 0)
            << buttons[static_cast<qsizetype>(i)]->objectName().toStdString();
    // No scripted dialog was shown, so no press started anything that asks the user.
    EXPECT_TRUE(dialogs.shown().empty());
}

// Typed maxima are kept as text, with decimals and even non-numbers such as abc, and the thousand
// choices are left untouched.
TEST_F(WindowsInUse, TheAxisMaximaKeepExactlyWhatWasTyped)
{
    // Each row types into the three boxes, one after the other, ending each with Enter.
    struct Row
    {
        QString graph1, graph2, power;
    };
    const Row rows[] = {{"10", "20", "2.5"}, {"1", "99", "100"}, {"0.5", "abc", "1000"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.graph1.toStdString());
        // Each row goes through the dialog from the main window's button to OK, as a user does.
        control<QPushButton>("frmMeasure", "cmdYchange").click();
        for (const auto& [name, typed] :
             {std::pair{"cboYmax1", r.graph1}, std::pair{"cboYmax2", r.graph2},
              std::pair{"cboYmax", r.power}}) {
            auto& combo = control<QComboBox>("frmYmax", name);
            focus(combo);
            // Selecting all first makes the typed text replace the preset value instead of joining
            // it.
            combo.lineEdit()->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), typed);
            press(Qt::Key_Return);
            EXPECT_EQ(combo.currentText(), typed) << name;
            EXPECT_EQ(combo.count(), 1000) << name << ": the choices stay 1000 to 1";
        }
        control<QPushButton>("frmYmax", "cmdOK").click();
        const QStringList axes = {control<QLineEdit>("frmMeasure", "txtYmax1").text(),
                                  control<QLineEdit>("frmMeasure", "txtYmax2").text(),
                                  control<QLineEdit>("frmMeasure", "txtYmax").text(),
                                  control<QLineEdit>("frmMeasure", "txtXmax3").text(),
                                  control<QLineEdit>("frmMeasure", "txtYmax3").text()};
        // The first two maxima reappear as the characteristic graph's X and Y maxima, so three
        // entries fill five boxes.
        EXPECT_EQ(axes, QStringList({r.graph1, r.graph2, r.power, r.graph1, r.graph2}));
    }
}

// What a screen reader says for a control: its accessible name.
QString spoken(QWidget& control)
{
    // The Name text of the widget's accessible interface, the same text the recorder below stores.
    return QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Name);
}

bool hasJapanese(const QString& text)
{
    // Any UTF-16 unit from U+3000 up counts, which covers the ideographic space, kana, kanji and
    // full-width forms; plain ASCII never does.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// Covers the five program windows and a title window; labels and buttons must speak their visible
// text and carry a Japanese description, and value boxes and lists must speak a Japanese name.
TEST_F(WindowsInUse, LabelsAndButtonsAreReadAsShownTextBoxesSayWhatTheyHold)
{
    // Texts that change while the program runs, written as the program writes them.
    control<QLabel>("frmMeasure", "lblData1").setText(QStringLiteral("電\u3000圧"));
    control<QLabel>("frmMeasure", "lblUnit1").setText(QStringLiteral("V"));
    control<QLabel>("frmYmax", "lblGraph1Name").setText(QStringLiteral("電\u3000圧"));
    pelmora::TitleWindow title;

    QList<QWidget*> windows = allWindows();
    windows << &title;
    int labels = 0, buttons = 0, boxes = 0;
    for (QWidget* top : windows) {
        for (QLabel* label : controlsOf<QLabel>(*top)) {
            SCOPED_TRACE(label->objectName().toStdString());
            ++labels;
            EXPECT_EQ(spoken(*label), label->text());
            EXPECT_TRUE(hasJapanese(label->accessibleDescription()));
        }
        for (QPushButton* button : controlsOf<QPushButton>(*top)) {
            SCOPED_TRACE(button->objectName().toStdString());
            ++buttons;
            EXPECT_EQ(spoken(*button), button->text());
            EXPECT_TRUE(hasJapanese(button->accessibleDescription()));
        }
        // Line edits inside a combo box are left to the combo check below.
        QList<QWidget*> holders;
        for (QLineEdit* box : controlsOf<QLineEdit>(*top))
            if (qobject_cast<QComboBox*>(box->parentWidget()) == nullptr)
                holders << box;
        for (QListWidget* list : controlsOf<QListWidget>(*top))
            holders << list;
        for (QWidget* holder : holders) {
            SCOPED_TRACE(holder->objectName().toStdString());
            ++boxes;
            EXPECT_TRUE(hasJapanese(spoken(*holder)));
        }
        // A combo box's spoken name is its current text on some platforms; the name of what
        // it holds is there for the others.
        for (QComboBox* combo : controlsOf<QComboBox>(*top)) {
            ++boxes;
            EXPECT_TRUE(hasJapanese(combo->accessibleName())) << combo->objectName().toStdString();
        }
    }
    // Lower bounds for labels and boxes guard against controlsOf finding nothing; buttons are
    // counted exactly.
    EXPECT_GT(labels, 40);
    EXPECT_EQ(buttons, 20);
    EXPECT_GT(boxes, 25);
    EXPECT_EQ(spoken(control<QLabel>("frmMeasure", "lblData1")), QStringLiteral("電\u3000圧"));
    EXPECT_EQ(spoken(control<QLineEdit>("frmMeasure", "txtValue1")),
              QStringLiteral("メーター1の値"));
    EXPECT_EQ(spoken(control<QPushButton>("frmMeasure", "cmdMeasure")),
              QStringLiteral("測\u3000定"));
}

// Records what the program tells assistive technology, with the platform's accessibility on
// as it is while a screen reader runs.
class AccessibilityEvents
{
public:
    // Activating the platform accessibility makes Qt send update events as it does for a running
    // screen reader; every one then goes to record.
    AccessibilityEvents()
    {
        platform()->setActive(true);
        instance_ = this;
        QAccessible::installUpdateHandler(&AccessibilityEvents::record);
    }
    // Undoes the constructor in reverse, so later tests run with accessibility off and no handler.
    ~AccessibilityEvents()
    {
        QAccessible::installUpdateHandler(nullptr);
        instance_ = nullptr;
        platform()->setActive(false);
    }

    // What was announced about `object`: its name at each name or value change.
    QStringList changesOf(QObject* object) const { return changes_.value(object); }

private:
    static QPlatformAccessibility* platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    // Keeps only name and value changes and stores the object's Name as it is at that moment, so
    // changesOf lists successive texts in order.
    static void record(QAccessibleEvent* event)
    {
        if (instance_ == nullptr || event->object() == nullptr)
            return;
        if (event->type() != QAccessible::NameChanged && event->type() != QAccessible::ValueChanged)
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(event->object());
        instance_->changes_[event->object()]
            << (iface ? iface->text(QAccessible::Name) : QString());
    }

    // A static pointer because the update handler is a plain function with no context; only one
    // recorder may be alive at a time.
    static inline AccessibilityEvents* instance_ = nullptr;
    QHash<QObject*, QStringList> changes_;
};

// A countdown run must announce each new count to assistive technology as its label changes.
TEST_F(WindowsInUse, TheCountdownAnnouncesEverySecond)
{
    // platform() dereferences this backend, so the test stops if the platform has none.
    ASSERT_NE(QGuiApplicationPrivate::platformIntegration()->accessibility(), nullptr);
    AccessibilityEvents events;
    // The scripted input dialog answers 3 when the run asks the user.
    dialogs.answerInputs({QStringLiteral("3")});
    control<QPushButton>("frmMeasure", "cmdMeasure").click();
    // Emitting tick directly steps the run by one second without a real timer.
    emit internals(*controller).runTimer().tick();
    emit internals(*controller).runTimer().tick();

    auto& count = control<QLabel>("frmMeasure", "lblCount");
    EXPECT_EQ(count.text(), QStringLiteral("1"));
    // Only the two counts reached by ticks are announced; the starting count is not among the
    // recorded changes.
    EXPECT_EQ(events.changesOf(&count), QStringList({"2", "1"}));
}

} // namespace
