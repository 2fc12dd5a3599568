#include "main_window/timed_run.h"

#include "measurement/save_folder.h"
#include "platform/dialogs.h"
#include "platform/interval_timer.h"
#include "platform/keep_awake.h"
#include "text/csv_file.h"
#include "text/number_text.h"

#include <QDebug>
#include <QLabel>
#include <exception>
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

} // namespace

TimedRun::TimedRun(RunRecord& record, const Controls& controls, InputSource input,
                   Dialogs& dialogs, QWidget* resultParent)
    : record_(record), controls_(controls), input_(std::move(input)), dialogs_(dialogs),
      resultParent_(resultParent), resultWindow_([this] {
          return std::unique_ptr<ResultWindow>(
              ResultHandler::createWindow(record_, dialogs_, resultParent_, resultOptions_));
      }),
      keeper_(record_, RecoveryFile::defaultPath())
{
    resultOptions_.keepCondition = [this](const QString& condition) {
        if (library_ != nullptr && keptRun_)
            library_->setCondition(*keptRun_, condition);
    };
}

TimedRun::~TimedRun()
{
    setAwake(false);
}

void TimedRun::setKeepAwake(KeepAwake* keepAwake)
{
    const bool awake = awake_;
    setAwake(false);
    keepAwake_ = keepAwake;
    setAwake(awake);
}

void TimedRun::setAwake(bool awake)
{
    if (awake == awake_)
        return;
    awake_ = awake;
    if (keepAwake_ == nullptr)
        return;
    if (awake)
        keepAwake_->hold();
    else
        keepAwake_->release();
}

void TimedRun::offerUnfinishedRun()
{
    SaveFolder folder(resultOptions_.folder);
    pelmora::offerUnfinishedRun(
        dialogs_, keeper_.path(), folder,
        resultOptions_.clock ? resultOptions_.clock() : QDateTime::currentDateTime(), removeFile,
        [this](const RunRecord& run) { keep(run); });
}

void TimedRun::start()
{
    // The result window, hidden, is there from the start of a run; it follows the record and
    // is emptied with it.
    attempt([&] { resultWindow_.use(); });
    // The per-second window, the result window and the copy on disk follow the record.
    attempt([&] { record_.clear(); });
    keptRun_.reset();
    attempt([&] {
        ResultWindow& result = resultWindow_.use();
        if (result.isVisible())
            result.hide();
    });
    attempt([&] { controls_.lblMsg.hide(); });
    // A run still going stops here, before the prompt.
    attempt([&] { controls_.runTimer.setEnabled(false); });
    setAwake(false);

    // Every graph starts cleared, on a time axis of 0 to 1 until the time is known.
    for (const GraphId graph : {GraphId::PowerOverTime, GraphId::Meter1OverTime,
                                GraphId::Meter2OverTime, GraphId::Meter2OverMeter1})
        attempt([&] { record_.setXMaximum(graph, 1); });

    // Kept whatever it is, so that a rejected entry is offered again.
    const bool answered = attempt([&] {
        lastEntry_ = dialogs_.inputBox(tr("測定時間を入力してください(秒単位)。\r\n"
                                          "OKをクリックすると測定が始まります。(半角入力)"),
                                       tr("測定時間の入力"), lastEntry_);
    });
    // Without an answer the earlier entry would start a run nobody confirmed; a program that
    // ended while the prompt was open (the system closing its windows) starts nothing.
    if (!answered || ended_)
        return;
    // Read once: the length of the run, its axes, its results and its file all take this.
    const std::optional<double> seconds = strictNumber(lastEntry_.toStdString());
    if (!seconds)
        return;
    record_.start(lastEntry_, *seconds, QDateTime::currentDateTime());
    attempt([&] { record_.setCaptions(captions()); });

    for (const GraphId graph :
         {GraphId::PowerOverTime, GraphId::Meter1OverTime, GraphId::Meter2OverTime})
        attempt([&] { record_.setXMaximum(graph, *seconds, record_.timeText()); });
    // Meter 1's range, the Y range of its time graph, is the characteristic's X range.
    attempt([&] {
        record_.setXMaximum(GraphId::Meter2OverMeter1,
                            record_.axes(GraphId::Meter1OverTime).y);
    });

    if (attempt([&] { controls_.runTimer.setEnabled(true); }))
        setAwake(true);
}

void TimedRun::tick()
{
    const RunInput input = input_ ? input_() : RunInput{};
    // A meter switched to another function during the run renames its columns and captions.
    record_.setCaptions(captions());
    record_.append(input);

    controls_.lblRestMsg.setText(tr("あと"));
    controls_.lblSecondMsg.setText(tr("秒"));
    controls_.lblCount.setText(record_.remainingText());

    if (!record_.timeIsUp() && !record_.isFull())
        return;
    finish();
}

void TimedRun::programEnding()
{
    ended_ = true;
    controls_.runTimer.setEnabled(false);
    setAwake(false);
}

std::optional<RunId> TimedRun::keep(const RunRecord& run)
{
    if (library_ == nullptr)
        return std::nullopt;
    // Without the library the run is still on the screen and in its file; only the comparing
    // misses it.
    const std::optional<RunId> id = library_->add(run);
    if (!id)
        qWarning().noquote() << "the run was not kept in the library:" << library_->error();
    return id;
}

void TimedRun::finish()
{
    controls_.runTimer.setEnabled(false);
    setAwake(false);
    controls_.lblCount.setText({});
    controls_.lblRestMsg.setText({});
    controls_.lblSecondMsg.setText({});
    controls_.lblMsg.show();
    controls_.lblMsg.setText(tr("終　了"));

    // The result window shows the results as the record finishes.
    ResultWindow& result = resultWindow_.use();
    record_.finish();
    // Kept before the window shows, so that a condition typed there has a run to go to.
    keptRun_ = keep(record_);
    result.present();
    keeper_.resultsShown();
}

} // namespace pelmora
