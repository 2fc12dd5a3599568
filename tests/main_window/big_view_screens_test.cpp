// The big view on a laptop with a projector beside it (two screens of Qt's headless platform,
// two_screens.json): it opens full-screen on the projector, or on the laptop when the main
// window has been moved to the projector.
#include "big_view/big_view_window.h"
#include "measure_window_access.h"
#include "quiet_controller.h"
#include "scripted_dialogs.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(BigViewScreens, FullScreenOnTheScreenTheMainWindowIsNotOn)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
    struct Case
    {
        const char* what;
        int mainScreen;
        int viewScreen;
    };
    const Case cases[] = {{"the main window on the laptop", 0, 1},
                          {"the main window moved to the projector", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList log;
        test::ScriptedDialogs dialogs;
        auto controller = test::makeQuietController(log, dialogs);
        controller->startUp();
        MeasureWindow& main = controller->window();
        main.move(screens[c.mainScreen]->geometry().topLeft() + QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.screen() == screens[c.mainScreen]; }, 5000));

        test::ui(*controller).cmdBigView->click();
        BigViewWindow* view = internals(*controller).bigView().existing();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isFullScreen());
        EXPECT_EQ(view->screen(), screens[c.viewScreen]);
        EXPECT_EQ(view->geometry(), screens[c.viewScreen]->geometry());
        EXPECT_EQ(main.screen(), screens[c.mainScreen]) << "the main window stays where it is";
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace pelmora
