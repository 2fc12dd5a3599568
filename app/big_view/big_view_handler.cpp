/*
 * Gathers every live-display call into one BigViewTexts and hands the whole set to the window,
 * either at once or through a single-shot timer, so that many readings within one interval reach
 * the form as a single showTexts call with the latest values. The constructor fills empty options
 * with defaults, loads the uses table and the theme, wires the window's buttons, then attaches to
 * the fan-out and creates the run feed before a first refresh. form_ is a QPointer, so each call
 * into the window checks it first.
 */
#include "big_view/big_view_handler.h"

#include "acquisition/live_display_fan_out.h"
#include "big_view/big_view_placement.h"
#include "big_view/big_view_settings.h"
#include "big_view/big_view_window.h"
#include "big_view/energy_texts.h"
#include "big_view/everyday_uses_file.h"
#include "big_view/run_power_graph.h"

#include <QGuiApplication>
#include <QScreen>

namespace pelmora {

BigViewHandler::BigViewHandler(BigViewWindow& form, LiveDisplayFanOut& readings,
                               const RunRecord& record, Options options)
    : QObject(&form), form_(&form), readings_(readings), options_(std::move(options))
{
    if (options_.settingsFile.isEmpty())
        options_.settingsFile = defaultSettingsFile();
    if (options_.usesPath.isEmpty())
        options_.usesPath = everydayUsesPath();
    if (options_.shippedUsesPath.isEmpty())
        options_.shippedUsesPath = shippedEverydayUsesPath();

    // Read at every opening, so that an edited table counts from the next one.
    uses_ = loadEverydayUses(options_.usesPath, options_.shippedUsesPath);
    theme_ = readBigViewTheme(options_.settingsFile);
    form.setTheme(theme_);

    // Single-shot, and changed() starts it only while it is idle: with the 500 ms default and
    // readings every 100 ms, the reading at 0 ms starts it, those at 100 to 400 ms find it
    // running, and its timeout shows the texts as they stand then.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(options_.refresh);
    connect(&refreshTimer_, &QTimer::timeout, this, &BigViewHandler::refresh);
    connect(&form, &BigViewWindow::themeClicked, this, &BigViewHandler::toggleTheme);
    // The window sets WA_DeleteOnClose, so closing deletes the form and this handler, its child,
    // with it.
    connect(&form, &BigViewWindow::closeRequested, &form, &QWidget::close);

    // What the main window shows now, then every change.
    readings_.attach(*this);
    run_ = new RunProgressFeed(record, *this, this);
    refresh();
}

BigViewHandler::~BigViewHandler()
{
    // Runs when the form deletes its children, so the fan-out no longer holds this display.
    readings_.detach(*this);
}

BigViewWindow* BigViewHandler::createWindow(LiveDisplayFanOut& readings, const RunRecord& record,
                                            Options options)
{
    auto* form = new BigViewWindow;
    new BigViewHandler(*form, readings, record, std::move(options));
    return form;
}

void BigViewHandler::present(BigViewWindow& view, const QWidget* mainWindow)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRect> areas;
    for (const QScreen* screen : screens)
        areas.push_back(screen->geometry());
    // indexOf gives -1 when the main window's screen is not in the list, which
    // chooseBigViewPlacement treats as not known.
    const int main = mainWindow != nullptr ? static_cast<int>(screens.indexOf(mainWindow->screen()))
                                           : -1;
    const BigViewPlacement placement = chooseBigViewPlacement(areas, main);
    // Without screens the placement's index is -1, value() gives a null screen, and present() then
    // only shows the window.
    view.present(screens.value(placement.screen), placement.fullScreen);
}

void BigViewHandler::toggleTheme()
{
    theme_ = theme_ == BigViewTheme::Light ? BigViewTheme::Dark : BigViewTheme::Light;
    writeBigViewTheme(options_.settingsFile, theme_);
    if (form_)
        form_->setTheme(theme_);
}

void BigViewHandler::changed(bool now)
{
    // A zero or negative interval in the options means each change is shown at once.
    if (now || options_.refresh.count() <= 0) {
        refresh();
        return;
    }
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
}

void BigViewHandler::refresh()
{
    // Stopped so that a refresh made at once is not repeated by a timeout still pending.
    refreshTimer_.stop();
    if (form_)
        form_->showTexts(texts_);
}

void BigViewHandler::showValue(Meter m, const QString& text)
{
    meter(m).value = text;
    changed();
}

void BigViewHandler::showCaptions(Meter m, const FunctionCaptions& captions)
{
    BigMeterTexts& shown = meter(m);
    // Captions may come with every reading; unchanged ones schedule nothing.
    if (shown.name == captions.name && shown.unit == captions.unit)
        return;
    shown.name = captions.name;
    shown.unit = captions.unit;
    changed();
}

void BigViewHandler::showDroppedFrames(Meter, long, const QString&)
{
    // The main window's hint and the log tell of these; the class need not.
}

void BigViewHandler::showSilence(Meter m, int secondsAgo)
{
    BigMeterTexts& shown = meter(m);
    // As on the main window: the last reading no longer stands for what the meter measures.
    shown.value = silentValueText();
    shown.silentNote = tr("%1 秒前から受信なし").arg(secondsAgo);
    changed(true);
}

void BigViewHandler::showHeard(Meter m)
{
    meter(m).silentNote.clear();
    changed();
}

void BigViewHandler::showPower(const QString& text)
{
    texts_.power = text;
    changed();
}

void BigViewHandler::showEnergy(const QString&, double wattSeconds)
{
    // The kilowatt-hour text is unused: both unit texts and the everyday sentence come from the
    // watt-seconds.
    const EnergyTexts energy = energyTexts(wattSeconds);
    texts_.joules = energy.joules;
    texts_.wattHours = energy.wattHours;
    texts_.meaning = everydaySentence(uses_, wattSeconds);
    changed();
}

void BigViewHandler::showRunStarted(double seconds, const QString& remaining)
{
    texts_.runGoes = true;
    texts_.remaining = remaining;
    if (form_)
        form_->runGraph().startRun(seconds);
    changed(true);
}

void BigViewHandler::showRunPoint(int second, double power, const QString& remaining)
{
    texts_.remaining = remaining;
    if (form_)
        form_->runGraph().addPoint(second, power);
    changed();
}

void BigViewHandler::showNoRun()
{
    texts_.runGoes = false;
    texts_.remaining.clear();
    changed(true);
}

} // namespace pelmora
