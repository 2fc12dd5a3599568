// The real end, once: Yes in a real box leaves the event loop at once; another open window
// gets no close handling and its ports are closed first.
#include "measure_controller.h"
#include "measure_window_access.h"
#include "qt_dialogs.h"
#include "recording_comm_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pelmora::test::RecordingCommControl;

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
    options.holdTitle = [] {};
    pelmora::MeasureController controller(
        [&log](QObject* parent) { return std::make_unique<RecordingCommControl>(log, parent); }, dialogs,
        std::move(options));
    controller.startUp();
    log.clear(); // the line settings of start-up
    static_cast<RecordingCommControl&>(controller.MSComm1()).open = true;
    OtherWindow other;
    other.show();

    QTimer answerYes;
    QObject::connect(&answerYes, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole)
                button->click();
    });
    answerYes.start(20);
    QTimer::singleShot(0, pelmora::test::ui(controller).cmdEnd, &QAbstractButton::click);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // never hang

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(log, QStringList({"MSComm1.PortOpen=0"}));
    EXPECT_EQ(other.closeEvents, 0);
    EXPECT_TRUE(controller.window().isVisible()) << "ended without closing the main window";
}

} // namespace
