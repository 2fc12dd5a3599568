// The real end, once: Yes in a real box leaves the event loop at once; another open window
// gets no close handling and its ports are closed first.
#include "main_window/measure_controller.h"
#include "measure_window_access.h"
#include "platform/qt_dialogs.h"
#include "recording_comm_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pelmora::test::RecordingCommControl;

// A second top-level window that refuses to close and counts every close request, so an end that
// closed all windows would show up in closeEvents.
class OtherWindow : public QWidget
{
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        event->ignore();
    }
};

TEST(ProgramEnd, YesInTheRealBoxLeavesTheEventLoopWithoutClosingOtherWindows)
{
    QStringList log;
    pelmora::QtDialogs dialogs;
    pelmora::MeasureController::Options options;
    // An empty hold skips the splash wait; endProgram is left unset, so the controller's own end
    // runs.
    options.holdTitle = [] {};
    pelmora::MeasureController controller(
        [&log](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); },
        dialogs, std::move(options));
    controller.startUp();
    log.clear(); // the line settings of start-up
    static_cast<RecordingCommControl&>(internals(controller).port(pelmora::Meter::One)).open = true;
    OtherWindow other;
    // Shown so that it is open when the program ends.
    other.show();

    QTimer answerYes;
    // Polls for the modal message box and clicks its Yes-role button; until the box opens,
    // activeModalWidget() gives no message box and the tick does nothing.
    QObject::connect(&answerYes, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole)
                button->click();
    });
    answerYes.start(20);
    // Queued with zero delay so the click, and the modal box it opens, happen inside the exec()
    // below.
    QTimer::singleShot(0, pelmora::test::ui(controller).cmdEnd, &QAbstractButton::click);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // never hang

    // Exit code 0 comes from the program's end; 99 would mean the guard timer fired.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(log, QStringList({"MSComm1.PortOpen=0"}));
    EXPECT_EQ(other.closeEvents, 0);
    EXPECT_TRUE(controller.window().isVisible()) << "ended without closing the main window";
}

// The exit question in a real box: Enter answers Yes; Escape and the close box back out,
// and backing out changes nothing: the open port stays open and the program runs on.
TEST(ProgramEnd, OnlyYesEndsTheProgramBackingOutOfTheQuestionChangesNothing)
{
    // Four ways to answer: Escape, the box's close, Return and keypad Enter.
    enum class Way { Escape, CloseBox, Return, KeypadEnter };
    struct Case
    {
        Way way;
        bool ends;
    };
    // Each way builds its own controller and dialogs, so no state carries over between iterations.
    for (const Case c : {Case{Way::Escape, false}, Case{Way::CloseBox, false},
                         Case{Way::Return, true}, Case{Way::KeypadEnter, true}}) {
        SCOPED_TRACE(static_cast<int>(c.way));
        QStringList log;
        pelmora::QtDialogs dialogs;
        pelmora::MeasureController::Options options;
        options.holdTitle = [] {};
        int ends = 0;
        options.endProgram = [&ends] { ++ends; };
        pelmora::MeasureController controller(
            [&log](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); },
            dialogs, std::move(options));
        controller.startUp();
        static_cast<RecordingCommControl&>(internals(controller).port(pelmora::Meter::One)).open = true;
        log.clear();

        QString question;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            // Stops at the first box found, so each key or close is sent once.
            answer.stop();
            question = box->text();
            // Keys go where the user's keys go: to the focused button of the box.
            QWidget* focus = QApplication::focusWidget();
            QWidget* target = focus != nullptr && focus->window() == box ? focus : box;
            switch (c.way) {
            case Way::Escape:
                QTest::keyClick(target, Qt::Key_Escape);
                break;
            case Way::CloseBox:
                box->close();
                break;
            case Way::Return:
                QTest::keyClick(target, Qt::Key_Return);
                break;
            case Way::KeypadEnter:
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            }
        });
        answer.start(10);
        // click() stays in the modal box's own loop, where the timer keeps firing, and returns
        // after the box closes.
        controller.window().findChild<QAbstractButton*>("cmdEnd")->click();

        EXPECT_EQ(question, QStringLiteral("プログラムを終了しますか?"));
        // Return and keypad Enter take the default Yes; Escape and the close box back out with no
        // port closed and no end.
        EXPECT_EQ(ends, c.ends ? 1 : 0);
        EXPECT_EQ(log, c.ends ? QStringList({"MSComm1.PortOpen=0"}) : QStringList());
        EXPECT_EQ(internals(controller).port(pelmora::Meter::One).portOpen(), !c.ends);
    }
}

} // namespace
