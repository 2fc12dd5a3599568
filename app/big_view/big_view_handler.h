// What the big view shows, decided: it is one more display of the live readings (attached to
// the program's stream of them for as long as the window lives) and of the run in progress.
// Each value is the main window's text in the main window's unit, 「---」 for a silent meter as
// there; the day's energy in joules with watt-hours beside them, and what it means in everyday
// uses from the teacher's table. The readings arrive many times a second: the window shows the
// latest of them a few times a second, which is as fast as anyone reads large digits and keeps
// the drawing cheap. The theme is switched here and remembered.
#pragma once

#include "acquisition/live_display.h"
#include "big_view/big_view_texts.h"
#include "big_view/everyday_uses.h"
#include "big_view/run_progress.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <vector>

class QWidget;

namespace pelmora {

class BigViewWindow;
class LiveDisplayFanOut;
class RunRecord;

// How often the big view shows the latest texts.
inline constexpr std::chrono::milliseconds kBigViewRefresh{500};

struct BigViewOptions
{
    QString settingsFile;    // settings.ini in the program's own folder when empty
    QString usesPath;        // the teacher's table (everydayUsesPath()) when empty
    QString shippedUsesPath; // the shipped table (shippedEverydayUsesPath()) when empty
    std::chrono::milliseconds refresh = kBigViewRefresh; // 0: at once
};

class BigViewHandler : public QObject, public LiveDisplay, public RunProgressDisplay
{
    Q_OBJECT

public:
    using Options = BigViewOptions;

    // Becomes a child of the form and lives as long as it; the readings and the record must
    // outlive it.
    BigViewHandler(BigViewWindow& form, LiveDisplayFanOut& readings, const RunRecord& record,
                   Options options = {});
    ~BigViewHandler() override;

    // A new big view wired to its handler, hidden; discarded when closed.
    static BigViewWindow* createWindow(LiveDisplayFanOut& readings, const RunRecord& record,
                                       Options options = {});
    // Shows it: full-screen on a screen `mainWindow` is not on, else maximised on its screen.
    static void present(BigViewWindow& view, const QWidget* mainWindow);

    BigViewTheme theme() const { return theme_; }
    void toggleTheme();
    const std::vector<EverydayUse>& uses() const { return uses_; }
    // What the window is to show, whether or not it shows it yet.
    const BigViewTexts& texts() const { return texts_; }

    // LiveDisplay
    void showValue(Meter meter, const QString& text) override;
    void showCaptions(Meter meter, const FunctionCaptions& captions) override;
    void showDroppedFrames(Meter meter, long count, const QString& lastReason) override;
    void showSilence(Meter meter, int secondsAgo) override;
    void showHeard(Meter meter) override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& kilowattHours, double wattSeconds) override;

    // RunProgressDisplay
    void showRunStarted(double seconds, const QString& remaining) override;
    void showRunPoint(int second, double power, const QString& remaining) override;
    void showNoRun() override;

private:
    BigMeterTexts& meter(Meter m) { return texts_.meters[indexOf(m)]; }
    // The window shows the texts at the next refresh; `now` shows them at once.
    void changed(bool now = false);
    void refresh();

    QPointer<BigViewWindow> form_;
    LiveDisplayFanOut& readings_;
    Options options_;
    BigViewTheme theme_;
    std::vector<EverydayUse> uses_;
    BigViewTexts texts_;
    QTimer refreshTimer_;
    RunProgressFeed* run_ = nullptr;
};

} // namespace pelmora
