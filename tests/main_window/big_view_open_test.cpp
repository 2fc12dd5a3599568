// The big view from the main window: 「大きく表示」 and F11 open it on the one screen there is,
// maximised; F11 or Esc close it; meanwhile it shows what the main window shows and follows a
// run started there, and the main window goes on working.
#include "big_view/big_view_handler.h"
#include "big_view/big_view_window.h"
#include "big_view/run_power_graph.h"
#include "measure_window_access.h"
#include "quiet_controller.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace pelmora {
namespace {

using test::makeQuietController;
using test::ScriptedDialogs;

class BigViewOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = makeQuietController(log, dialogs);
        controller->startUp();
    }
    void TearDown() override
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ui::frmMeasure& ui() { return test::ui(*controller); }
    BigViewWindow* view() { return internals(*controller).bigView().existing(); }
    // The view that is open.
    BigViewWindow& openView()
    {
        BigViewWindow* open = view();
        if (open == nullptr)
            throw std::logic_error("no big view");
        return *open;
    }
    QString shown(const char* box)
    {
        return openView().findChild<QLineEdit*>(QString::fromLatin1(box))->text();
    }
    // A key pressed where the keyboard focus is, in the active window.
    static void press(QWidget& window, Qt::Key key)
    {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, key);
    }
    static void discardClosedWindows()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList log;
    ScriptedDialogs dialogs;
    std::unique_ptr<MeasureController> controller;
};

TEST_F(BigViewOpen, TheButtonOpensOneViewMaximisedThatShowsWhatTheMainWindowShows)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ui().cmdBigView->click();
    ASSERT_NE(view(), nullptr);
    BigViewWindow& first = openView();
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(first.windowState() & Qt::WindowMaximized) << "one screen: maximised";
    EXPECT_EQ(first.parentWidget(), nullptr) << "a window of its own, behind which the main "
                                                "window may come";
    ui().cmdBigView->click();
    EXPECT_EQ(view(), &first) << "the same view comes forward";

    // The readings as the reception writes them.
    LiveDisplayFanOut& readings = internals(*controller).live().displays();
    readings.showValue(Meter::One, QStringLiteral("11.79"));
    readings.showPower(QStringLiteral("2.902698"));
    EXPECT_EQ(ui().txtValue1->text(), "11.79");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("txtPower") == ui().txtPower->text(); }, 5000));
    EXPECT_EQ(shown("txtValue1"), ui().txtValue1->text());
}

TEST_F(BigViewOpen, F11OpensAndClosesItEscClosesItAndTheMainWindowGoesOn)
{
    press(controller->window(), Qt::Key_F11);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(openView().isVisible());
    press(controller->window(), Qt::Key_F11);
    discardClosedWindows();
    EXPECT_EQ(view(), nullptr);

    press(controller->window(), Qt::Key_F11);
    ASSERT_NE(view(), nullptr);
    press(openView(), Qt::Key_Escape);
    discardClosedWindows();
    EXPECT_EQ(view(), nullptr);

    // Opened again by the button, and by F11 after it was closed from within.
    ui().cmdBigView->click();
    ASSERT_NE(view(), nullptr);
    press(openView(), Qt::Key_F11);
    press(controller->window(), Qt::Key_F11);
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(openView().isVisible());

    // The main window's buttons go on working with the view open: a run starts, and the view
    // follows it.
    dialogs.answerInputs({QStringLiteral("5")});
    ui().cmdMeasure->click();
    ASSERT_TRUE(internals(*controller).runTimer().isEnabled());
    emit internals(*controller).runTimer().tick();
    EXPECT_EQ(ui().lblCount->text(), "4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("txtCount") == "4"; }, 5000));
    EXPECT_EQ(openView().findChild<RunPowerGraph*>()->points().size(), 1u);
}

} // namespace
} // namespace pelmora
