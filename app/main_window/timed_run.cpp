#include "main_window/timed_run.h"

#include "measurement/graph.h"
#include "platform/dialogs.h"
#include "platform/interval_timer.h"
#include "text/number_text.h"

#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <initializer_list>
#include <optional>

namespace pelmora {
namespace {

// The start runs every step even when an earlier one fails; true when the step got through.
// A step fails by throwing: out of memory, or a window or box that cannot be had.
template <class Step> bool attempt(Step&& step) noexcept
{
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString text(double value)
{
    return QString::fromStdString(generalText(value));
}

QString textSingle(float value)
{
    return QString::fromStdString(generalTextSingle(value));
}

} // namespace

TimedRun::TimedRun(ProgramState& state, const Controls& controls, Dialogs& dialogs,
                   QWidget* resultParent)
    : state_(state), controls_(controls), dialogs_(dialogs), resultParent_(resultParent),
      resultWindow_([this] {
          return std::unique_ptr<ResultForm>(
              ResultHandler::createWindow(lists_, dialogs_, resultParent_, desktop_, clock_));
      })
{}

TimedRun::~TimedRun() = default;

void TimedRun::setPerSecondLists(LinkedPerSecondLists::Provider provider)
{
    lists_.setProvider(std::move(provider));
}

void TimedRun::setSaveTarget(ResultHandler::FolderLookup desktop, ResultHandler::Clock clock)
{
    desktop_ = std::move(desktop);
    clock_ = std::move(clock);
}

void TimedRun::start()
{
    MeasureRun& run = state_.run;

    // Emptying the texts creates the result window, hidden, if there is none.
    attempt([&] { resultWindow_.use().setResultTexts({}); });
    attempt([&] { lists_.clearLists(); });
    attempt([&] {
        ResultForm& result = resultWindow_.use();
        if (result.isVisible())
            result.hide();
    });
    attempt([&] { controls_.lblMsg.hide(); });
    // A run still going stops here, before the prompt.
    attempt([&] { controls_.timer1.setEnabled(false); });

    // Passing through "1" makes every X-max box change, and so redraws (clears) every graph,
    // even when the box ends up with the text it had.
    for (Graph* graph :
         {&controls_.powerGraph, &controls_.graph1, &controls_.graph2, &controls_.graph3})
        attempt([&] { graph->xMaximumBox().setText(QStringLiteral("1")); });

    run.sampleCount = 0;
    run.peakPower = 0;
    run.energySum = 0;

    // Kept whatever it is, so that a rejected entry is offered again.
    const bool answered = attempt([&] {
        run.measureTime = dialogs_.inputBox(tr("測定時間を入力してください(秒単位)。\r\n"
                                               "OKをクリックすると測定が始まります。(半角入力)"),
                                            tr("測定時間の入力"), run.measureTime);
    });
    // Without an answer the earlier entry would start a run nobody confirmed.
    if (!answered)
        return;
    if (!strictNumber(run.measureTime.toStdString()))
        return;

    for (Graph* graph : {&controls_.powerGraph, &controls_.graph1, &controls_.graph2})
        attempt([&] { graph->xMaximumBox().setText(run.measureTime); });
    attempt(
        [&] { controls_.graph3.xMaximumBox().setText(text(controls_.graph1.axes().yMaximum)); });

    attempt([&] { controls_.timer1.setEnabled(true); });
}

void TimedRun::tick()
{
    MeasureRun& run = state_.run;

    if (run.sampleCount < maxSamples)
        ++run.sampleCount;
    controls_.lblRestMsg.setText(tr("あと"));
    controls_.lblSecondMsg.setText(tr("秒"));
    // txtXmax holds the measuring time while a run is going.
    const double measuring = lenientNumber(controls_.powerGraph.xMaximumBox().text().toStdString());
    controls_.lblCount.setText(text(measuring - run.sampleCount));

    const double meter1 = state_.reading(Meter::One).value;
    const double meter2 = state_.reading(Meter::Two).value;
    const float power = power_ ? power_() : 0.0F;
    lists_.appendSample(text(meter1), text(meter2), textSingle(power));

    if (power > run.peakPower)
        run.peakPower = power;
    run.energySum = run.energySum + power;

    PlotPoint(controls_.graph1, run.sampleCount, meter1);
    PlotPoint(controls_.graph2, run.sampleCount, meter2);
    PlotPoint(controls_.powerGraph, run.sampleCount, static_cast<double>(power));
    PlotPoint(controls_.graph3, meter1, meter2);

    const std::optional<double> remaining = strictNumber(controls_.lblCount.text().toStdString());
    const bool timeRanOut = !remaining || *remaining <= 0;
    if (!timeRanOut && run.sampleCount < maxSamples)
        return;
    finish(timeRanOut);
}

void TimedRun::finish(bool timeRanOut)
{
    MeasureRun& run = state_.run;

    controls_.timer1.setEnabled(false);
    controls_.lblCount.setText({});
    controls_.lblRestMsg.setText({});
    controls_.lblSecondMsg.setText({});
    controls_.lblMsg.show();
    controls_.lblMsg.setText(tr("終　了"));

    run.meanPower = run.energySum / static_cast<float>(run.sampleCount);
    ResultTexts results;
    // A run cut short by its count lasted as many seconds as it has samples, not as long as
    // was asked for.
    results.time = timeRanOut ? run.measureTime : text(run.sampleCount);
    results.average = textSingle(run.meanPower);
    results.powerMax = textSingle(run.peakPower);
    results.jule = textSingle(run.energySum);

    ResultForm& result = resultWindow_.use();
    result.setResultTexts(results);
    result.present();
}

} // namespace pelmora
