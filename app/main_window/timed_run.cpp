#include "main_window/timed_run.h"

#include "measurement/graph.h"
#include "platform/dialogs.h"
#include "platform/interval_timer.h"
#include "text/csv_file.h"
#include "text/number_text.h"

#include <QLabel>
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

} // namespace

TimedRun::TimedRun(const Controls& controls, InputSource input, Dialogs& dialogs,
                   QWidget* resultParent)
    : controls_(controls), input_(std::move(input)), dialogs_(dialogs), resultParent_(resultParent),
      resultWindow_([this] {
          return std::unique_ptr<ResultForm>(
              ResultHandler::createWindow(record_, dialogs_, resultParent_, table_, desktop_,
                                          clock_, [this] { return pictureFrame(); }));
      }),
      keeper_(record_, RecoveryFile::defaultPath(),
              [this] { return table_.headers ? table_.headers() : ColumnHeaders{}; })
{}

TimedRun::~TimedRun() = default;

void TimedRun::setSampleTable(ResultHandler::SampleTable table)
{
    table_ = std::move(table);
}

void TimedRun::setSaveTarget(ResultHandler::FolderLookup desktop, ResultHandler::Clock clock)
{
    desktop_ = std::move(desktop);
    clock_ = std::move(clock);
}

void TimedRun::offerUnfinishedRun()
{
    pelmora::offerUnfinishedRun(dialogs_, keeper_.path(), desktop_ ? desktop_() : desktopFolder(),
                                clock_ ? clock_() : QDateTime::currentDateTime());
}

ResultPictureData TimedRun::pictureFrame() const
{
    const FunctionCaptions none{tr("No Data"), {}, tr("No Data")};
    const std::array<FunctionCaptions, 2> meters =
        captions_ ? captions_() : std::array<FunctionCaptions, 2>{none, none};
    const QString seconds = tr("時間　[s]");
    const PictureGraph texts[] = {
        {meters[0].name, seconds, meters[0].axisLabel, 0, 0, false, {}},
        {meters[1].name, seconds, meters[1].axisLabel, 0, 0, false, {}},
        {tr("電　力"), seconds, tr("電力[W]"), 0, 0, false, {}},
        {tr("電　圧　・　電　流"), meters[0].axisLabel, meters[1].axisLabel, 0, 0, true, {}},
    };
    const Graph* graphs[] = {&controls_.meter1OverTime, &controls_.meter2OverTime,
                             &controls_.powerOverTime, &controls_.meter2OverMeter1};
    ResultPictureData data;
    for (std::size_t i = 0; i < data.graphs.size(); ++i) {
        data.graphs[i] = texts[i];
        data.graphs[i].xMaximum = graphs[i]->axes().xMaximum;
        data.graphs[i].yMaximum = graphs[i]->axes().yMaximum;
    }
    data.measuredAt = startedAt_;
    return data;
}

void TimedRun::start()
{
    // Emptying the texts creates the result window, hidden, if there is none.
    attempt([&] { resultWindow_.use().setResultTexts({}); });
    // The per-second window follows the record and empties its lists.
    attempt([&] { record_.clear(); });
    attempt([&] {
        ResultForm& result = resultWindow_.use();
        if (result.isVisible())
            result.hide();
    });
    attempt([&] { controls_.lblMsg.hide(); });
    // A run still going stops here, before the prompt.
    attempt([&] { controls_.timer1.setEnabled(false); });

    // Every graph starts cleared, on a time axis of 0 to 1 until the time is known.
    for (Graph* graph : {&controls_.powerOverTime, &controls_.meter1OverTime,
                         &controls_.meter2OverTime, &controls_.meter2OverMeter1})
        attempt([&] {
            graph->setXMaximum(1);
            graph->redraw();
        });

    // Kept whatever it is, so that a rejected entry is offered again.
    const bool answered = attempt([&] {
        lastEntry_ = dialogs_.inputBox(tr("測定時間を入力してください(秒単位)。\r\n"
                                          "OKをクリックすると測定が始まります。(半角入力)"),
                                       tr("測定時間の入力"), lastEntry_);
    });
    // Without an answer the earlier entry would start a run nobody confirmed.
    if (!answered)
        return;
    // Read once: the length of the run, its axes, its results and its file all take this.
    const std::optional<double> seconds = strictNumber(lastEntry_.toStdString());
    if (!seconds)
        return;
    record_.setMeasuringTime(lastEntry_, *seconds);

    for (Graph* graph :
         {&controls_.powerOverTime, &controls_.meter1OverTime, &controls_.meter2OverTime})
        attempt([&] {
            graph->setXMaximum(*seconds, record_.timeText());
            graph->redraw();
        });
    // Meter 1's range, the Y range of its time graph, is the characteristic's X range.
    attempt([&] {
        controls_.meter2OverMeter1.setXMaximum(controls_.meter1OverTime.axes().yMaximum);
        controls_.meter2OverMeter1.redraw();
    });

    startedAt_ = QDateTime::currentDateTime();
    attempt([&] { controls_.timer1.setEnabled(true); });
}

void TimedRun::tick()
{
    const RunInput input = input_ ? input_() : RunInput{};
    record_.append(input);
    const int count = record_.tickCount();

    controls_.lblRestMsg.setText(tr("あと"));
    controls_.lblSecondMsg.setText(tr("秒"));
    controls_.lblCount.setText(text(record_.remaining()));

    controls_.meter1OverTime.plot(count, input.meter1);
    controls_.meter2OverTime.plot(count, input.meter2);
    controls_.powerOverTime.plot(count, static_cast<double>(input.power));
    controls_.meter2OverMeter1.plot(input.meter1, input.meter2);

    if (!record_.timeIsUp() && !record_.isFull())
        return;
    finish();
}

void TimedRun::finish()
{
    controls_.timer1.setEnabled(false);
    controls_.lblCount.setText({});
    controls_.lblRestMsg.setText({});
    controls_.lblSecondMsg.setText({});
    controls_.lblMsg.show();
    controls_.lblMsg.setText(tr("終　了"));

    record_.finish();
    ResultForm& result = resultWindow_.use();
    result.setResultTexts(record_.results());
    result.present();
    keeper_.resultsShown();
}

} // namespace pelmora
