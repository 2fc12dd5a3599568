/*
 * Drives the modal boxes that QtDialogs raises, from inside their own nested event loops. A
 * WhileOpen timer polls for the active modal widget of the expected type, waits until it has seen
 * the box open on three ticks, then runs an action that reads the box or answers it. Each test
 * constructs its WhileOpen before calling messageBox or inputBox, because those calls block until
 * the box closes and only the timer, serviced by the nested loop, can act meanwhile.
 */
#include "platform/qt_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using pelmora::MessageButtons;
using pelmora::MessageIcon;
using pelmora::MessageResult;
using pelmora::QtDialogs;

// Operates the modal box once it is up, after a timer has ticked a few times while the box
// was open (the nested loop keeps delivering events).
template <class Box> class WhileOpen
{
public:
    // Polling starts here, every 10 ms, so the object must exist before the blocking dialog call;
    // the test's own code does not resume until the box has closed.
    explicit WhileOpen(std::function<void(Box&)> act) : act_(std::move(act))
    {
        QObject::connect(&ticker_, &QTimer::timeout, [this] { poll(); });
        ticker_.start(10);
    }
    // Counts polls that found a box of type Box open, up to the tick that acts; tests require at
    // least 3 to show the action ran while the box was really shown.
    int ticksWhileOpen = 0;
    bool acted = false;

private:
    void poll()
    {
        // qobject_cast gives null both when no modal widget is up and when it is of another class,
        // so a QInputDialog poller ignores a QMessageBox and vice versa.
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (box == nullptr || acted)
            return;
        // Example: the first and second ticks with the box open only count; the third stops the
        // timer and acts.
        if (++ticksWhileOpen < 3)
            return;
        // Flag and stop come before the action, so no later tick can run it again, even one
        // delivered while the action itself is clicking or closing the box.
        acted = true;
        ticker_.stop();
        act_(*box);
    }

    std::function<void(Box&)> act_;
    QTimer ticker_;
};

TEST(QtDialogs, QuestionBoxShowsItsTextsAndAnswersTheButtonPressed)
{
    QtDialogs dialogs;
    QString text, title, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Records what the box shows, then answers by clicking the button whose role is
    // QMessageBox::NoRole, the No button.
    WhileOpen<QMessageBox> operate([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        // Guarded because defaultButton() is null when no default is set.
        defaultText = box.defaultButton() != nullptr ? box.defaultButton()->text() : QString();
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::NoRole)
                button->click();
    });
    const MessageResult answer =
        dialogs.messageBox(QStringLiteral("プログラムを終了しますか?"), QStringLiteral("終了確認"),
                           MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes);
    EXPECT_EQ(answer, MessageResult::No);
    EXPECT_EQ(text, QStringLiteral("プログラムを終了しますか?"));
    EXPECT_EQ(title, QStringLiteral("終了確認"));
    EXPECT_EQ(icon, QMessageBox::Question);
    // Yes was requested as default, so its caption is the default; the ampersand marks Y as the
    // mnemonic.
    EXPECT_EQ(defaultText, QStringLiteral("はい(&Y)"));
    EXPECT_GE(operate.ticksWhileOpen, 3);
}

// Enter answers the default button; backing out (Escape, the close box) answers the button
// that changes nothing, whatever the default: on the exit question that is No.
TEST(QtDialogs, EnterAnswersTheDefaultAndBackingOutChangesNothing)
{
    enum class Way { Enter, Escape, CloseBox };
    struct Case
    {
        MessageButtons buttons;
        MessageResult defaultButton;
        Way way;
        MessageResult expected;
    };
    // For an Ok-only box every way answers Ok, there being no other button.
    const Case cases[] = {
        {MessageButtons::YesNo, MessageResult::Yes, Way::Escape, MessageResult::No},
        {MessageButtons::YesNo, MessageResult::Yes, Way::CloseBox, MessageResult::No},
        {MessageButtons::YesNo, MessageResult::Yes, Way::Enter, MessageResult::Yes},
        {MessageButtons::YesNo, MessageResult::No, Way::Escape, MessageResult::No},
        {MessageButtons::YesNo, MessageResult::No, Way::CloseBox, MessageResult::No},
        {MessageButtons::YesNo, MessageResult::No, Way::Enter, MessageResult::No},
        {MessageButtons::Ok, MessageResult::Ok, Way::Escape, MessageResult::Ok},
        {MessageButtons::Ok, MessageResult::Ok, Way::CloseBox, MessageResult::Ok},
        {MessageButtons::Ok, MessageResult::Ok, Way::Enter, MessageResult::Ok},
    };
    for (const Case& c : cases) {
        // The row index comes from pointer difference into cases, so a failure names its row.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        QtDialogs dialogs;
        bool closed = false;
        WhileOpen<QMessageBox> operate([&](QMessageBox& box) {
            switch (c.way) {
            case Way::Enter:
                QTest::keyClick(&box, Qt::Key_Return);
                break;
            case Way::Escape:
                QTest::keyClick(&box, Qt::Key_Escape);
                break;
            case Way::CloseBox:
                // close() returns false when the close event is refused; kept so a refused close
                // is told apart from a wrong answer.
                closed = box.close();
                break;
            }
        });
        EXPECT_EQ(dialogs.messageBox(QStringLiteral("x"), QStringLiteral("t"),
                                     MessageIcon::Question, c.buttons, c.defaultButton),
                  c.expected);
        if (c.way == Way::CloseBox) {
            EXPECT_TRUE(closed) << "the close box was refused";
        }
    }
}

// A screen reader names a box by the title it shows, not by what kind of box it is.
TEST(QtDialogs, BoxesAreNamedByTheirTitles)
{
    QtDialogs dialogs;
    QString messageName, inputName;
    WhileOpen<QMessageBox> readMessage([&](QMessageBox& box) {
        messageName = QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Name);
        // accept() only ends the box; the answer is not checked here.
        box.accept();
    });
    dialogs.messageBox(QStringLiteral("プログラムを終了しますか?"), QStringLiteral("終了確認"),
                       MessageIcon::Question, MessageButtons::YesNo, MessageResult::Yes);
    WhileOpen<QInputDialog> readInput([&](QInputDialog& box) {
        inputName = QAccessible::queryAccessibleInterface(&box)->text(QAccessible::Name);
        box.reject();
    });
    // An empty default text; reject() below makes the result irrelevant.
    dialogs.inputBox(QStringLiteral("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)"),
                     QStringLiteral("通信ポート1の設定"), QString());
    EXPECT_EQ(messageName, QStringLiteral("終了確認"));
    EXPECT_EQ(inputName, QStringLiteral("通信ポート1の設定"));
}

TEST(QtDialogs, InputBoxGivesTheTypedTextOrEmptyOnCancel)
{
    QtDialogs dialogs;
    QString prompt, title, shownDefault;
    WhileOpen<QInputDialog> typeAndAccept([&](QInputDialog& box) {
        prompt = box.labelText();
        title = box.windowTitle();
        // Read before setTextValue, so this is the default passed to inputBox.
        shownDefault = box.textValue();
        box.setTextValue(QStringLiteral("2.5"));
        box.accept();
    });
    EXPECT_EQ(dialogs.inputBox(QStringLiteral("測定時間を入力してください(秒単位)。\r\nOK"),
                               QStringLiteral("測定時間の入力"), QStringLiteral("30")),
              QStringLiteral("2.5"));
    // The prompt's CR LF reaches the label as a single line feed.
    EXPECT_EQ(prompt, QStringLiteral("測定時間を入力してください(秒単位)。\nOK"));
    EXPECT_EQ(title, QStringLiteral("測定時間の入力"));
    EXPECT_EQ(shownDefault, QStringLiteral("30"));
    EXPECT_GE(typeAndAccept.ticksWhileOpen, 3);

    WhileOpen<QInputDialog> cancel([](QInputDialog& box) { box.reject(); });
    const QString cancelled =
        dialogs.inputBox(QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("abc"));
    // Cancel gives an empty string even though "abc" was the default.
    EXPECT_TRUE(cancelled.isEmpty());
}

} // namespace
