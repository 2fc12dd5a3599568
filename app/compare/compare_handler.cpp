/*
 * Drives the comparison window. It is wired to the window's signals and to the library's change
 * signals. runs_ mirrors the library's list, checked_ holds the checked ids in that list's order,
 * and loaded_ caches the loaded runs of the checked ids. reload brings runs_, checked_ and loaded_
 * in line with the library and refills the list. compare loads any checked run not yet cached,
 * unchecks the unreadable ones and publishes a new Comparison. Most changes call them in that
 * order. form_ is a QPointer and is tested before every use, so the state stays consistent even
 * after the window is gone.
 */
#include "compare/compare_handler.h"

#include "compare/compare_window.h"
#include "compare/comparison_painter.h"
#include "measurement/result_csv_reader.h"
#include "platform/dialogs.h"

#include <QDir>
#include <algorithm>

namespace pelmora {

namespace {

// As long as the result window's condition box takes.
constexpr qsizetype kLongestCondition = 200;
// A message about unreadable files names this many and counts the rest.
constexpr std::size_t kMostNamedErrors = 10;

} // namespace

// The form is the QObject parent, so the handler is deleted with the window.
CompareHandler::CompareHandler(CompareWindow& form, RunLibrary& library, Dialogs& dialogs,
                               Options options)
    : QObject(&form),
      form_(&form),
      library_(library),
      dialogs_(dialogs),
      folder_(std::move(options.desktop), std::move(options.settingsFile)),
      clock_(options.clock ? std::move(options.clock) : Clock(&QDateTime::currentDateTime)),
      comparison_(std::make_shared<Comparison>())
{
    connect(&form, &CompareWindow::checkToggled, this, &CompareHandler::setChecked);
    connect(&form, &CompareWindow::editConditionClicked, this, &CompareHandler::editCondition);
    connect(&form, &CompareWindow::deleteClicked, this, &CompareHandler::remove);
    connect(&form, &CompareWindow::addFilesClicked, this, &CompareHandler::addFiles);
    connect(&form, &CompareWindow::addFolderClicked, this, &CompareHandler::addFolder);
    connect(&form, &CompareWindow::summaryResultChosen, this, &CompareHandler::setSummaryResult);
    connect(&form, &CompareWindow::savePictureClicked, this, &CompareHandler::savePicture);
    connect(&form, &CompareWindow::saveTableClicked, this, &CompareHandler::saveTable);
    connect(&form, &CompareWindow::closeClicked, &form, &QWidget::close);

    connect(&library, &RunLibrary::runAdded, this, &CompareHandler::runAdded);
    connect(&library, &RunLibrary::runRemoved, this, &CompareHandler::runRemoved);
    connect(&library, &RunLibrary::conditionChanged, this, &CompareHandler::conditionChanged);

    // Today's runs are what a lesson compares: the newest of them are checked at the start.
    runs_ = library_.list();
    // runs_ lists the newest first, so the first kMostComparedRuns runs started on today's date
    // are the ones checked.
    const QDate today = clock_().date();
    for (const KeptRunSummary& run : runs_)
        if (run.startedAt.date() == today && checked_.size() < kMostComparedRuns)
            checked_.push_back(run.id);
    // reload runs before compare so the list shows the initial checks, and the status is set
    // between them.
    form.setSummaryResult(summaryResult_);
    reload();
    if (!library_.isOpen())
        form.showStatus(tr("測定の記録を開けなかったため、くらべる測定がありません。"));
    compare();
}

CompareHandler::~CompareHandler() = default;

CompareWindow* CompareHandler::createWindow(RunLibrary& library, Dialogs& dialogs, QWidget* parent,
                                            Options options)
{
    auto* window = new CompareWindow(parent);
    new CompareHandler(*window, library, dialogs, std::move(options));
    return window;
}

std::vector<RunId> CompareHandler::checkedRuns() const
{
    return checked_;
}

void CompareHandler::reload()
{
    // The checked ids are rebuilt in the list's order from the fresh list, so ids the library no
    // longer lists drop out.
    runs_ = library_.list();
    // Checked runs that are gone are no longer compared; the rest keep the list's order.
    std::vector<RunId> checked;
    for (const KeptRunSummary& run : runs_)
        if (std::find(checked_.begin(), checked_.end(), run.id) != checked_.end())
            checked.push_back(run.id);
    checked_ = std::move(checked);
    // The cache holds only checked runs, so at most kMostComparedRuns runs are kept in memory.
    std::erase_if(loaded_, [this](const auto& entry) {
        return std::find(checked_.begin(), checked_.end(), entry.first) == checked_.end();
    });
    if (!form_)
        return;
    std::vector<CompareRow> rows;
    rows.reserve(runs_.size());
    for (const KeptRunSummary& run : runs_)
        rows.push_back({run, std::find(checked_.begin(), checked_.end(), run.id) != checked_.end()});
    form_->showRuns(rows);
}

void CompareHandler::compare()
{
    std::vector<KeptRun> runs;
    runs.reserve(checked_.size());
    std::vector<RunId> unreadable;
    // A checked run is read from the library only the first time; later comparisons reuse the
    // cached copy.
    for (const RunId id : checked_) {
        auto found = loaded_.find(id);
        if (found == loaded_.end()) {
            std::optional<KeptRun> run = library_.load(id);
            if (!run) {
                unreadable.push_back(id);
                continue;
            }
            found = loaded_.emplace(id, std::move(*run)).first;
        }
        runs.push_back(found->second);
    }
    if (!unreadable.empty()) {
        // Unreadable runs are unchecked here and in the form, so the next compare does not try to
        // read them again.
        std::erase_if(checked_, [&](RunId id) {
            return std::find(unreadable.begin(), unreadable.end(), id) != unreadable.end();
        });
        if (form_) {
            for (const RunId id : unreadable)
                form_->setChecked(id, false);
            form_->showStatus(tr("読み出せない測定がありました。"));
        }
    }
    // Each comparison is a new shared object; holders of the previous one keep it alive. Because
    // the constructor always ends here, comparison_ is never null.
    comparison_ = std::make_shared<const Comparison>(compareRuns(runs, summaryResult_));
    if (form_)
        form_->showComparison(comparison_);
}

void CompareHandler::setChecked(RunId id, bool checked)
{
    const auto at = std::find(checked_.begin(), checked_.end(), id);
    // Nothing happens when the run is already in the requested state, which also absorbs the form
    // echoing a change back.
    if (checked == (at != checked_.end()))
        return;
    if (!checked) {
        // Unchecking also drops the run's cached ticks and clears any earlier message.
        checked_.erase(at);
        loaded_.erase(id);
        if (form_)
            form_->showStatus({});
        compare();
        return;
    }
    // Over the limit, the form's box is unchecked again and the teacher is told the limit.
    if (checked_.size() >= kMostComparedRuns) {
        if (form_) {
            form_->setChecked(id, false);
            form_->showStatus(tr("くらべられるのは %1 つまでです。ほかのチェックを外してから選んでください。")
                                  .arg(kMostComparedRuns));
        }
        return;
    }
    checked_.push_back(id);
    // The new id goes in at the end and is then moved to its place in the list's order.
    orderCheckedAsListed();
    compare();
}

// The comparison keeps the list's order, newest first.
void CompareHandler::orderCheckedAsListed()
{
    std::vector<RunId> ordered;
    for (const KeptRunSummary& run : runs_)
        if (std::find(checked_.begin(), checked_.end(), run.id) != checked_.end())
            ordered.push_back(run.id);
    checked_ = std::move(ordered);
}

void CompareHandler::editCondition(RunId id)
{
    const auto run = std::find_if(runs_.begin(), runs_.end(),
                                  [id](const KeptRunSummary& r) { return r.id == id; });
    // Only runs in the current list can be edited; an unknown id does nothing.
    if (run == runs_.end())
        return;
    // An empty answer is a cancel: a run keeps a condition once it has one.
    const QString typed =
        dialogs_.inputBox(tr("この測定の条件を入力してください（例: 10Ω、LED、速く回す）。"),
                          tr("条件の変更"), run->condition)
            .left(kLongestCondition);
    // The typed text is cut to 200 characters first, so an unchanged condition longer than that
    // still counts as a change.
    if (typed.isEmpty() || typed == run->condition)
        return;
    if (!library_.setCondition(id, typed))
        dialogs_.messageBox(tr("条件を変更できませんでした。"), tr("条件の変更"),
                            MessageIcon::Error);
}

bool CompareHandler::remove(RunId id)
{
    const auto run = std::find_if(runs_.begin(), runs_.end(),
                                  [id](const KeptRunSummary& r) { return r.id == id; });
    if (run == runs_.end())
        return false;
    // Without a valid start time the when part is empty, so a run with neither condition nor start
    // time is asked about by an empty name.
    const QString when = run->startedAt.isValid()
                             ? run->startedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                             : QString();
    const QString name = run->condition.isEmpty() ? when : tr("「%1」（%2）").arg(run->condition, when);
    const MessageResult answer = dialogs_.messageBox(
        tr("%1 の測定を削除しますか?\n削除した測定は元に戻せません。").arg(name), tr("削除の確認"),
        MessageIcon::Question, MessageButtons::YesNo, MessageResult::No);
    // Anything but Yes, including closing the box, keeps the run.
    if (answer != MessageResult::Yes)
        return false;
    // The result is true only when the teacher answered Yes and the library removed the run.
    if (!library_.remove(id)) {
        dialogs_.messageBox(tr("測定を削除できませんでした。"), tr("削除"), MessageIcon::Error);
        return false;
    }
    return true;
}

void CompareHandler::addFiles()
{
    const QStringList paths = dialogs_.openFileNames(tr("ファイルから追加"), folder_.folder(),
                                                     tr("CSVファイル (*.csv)"));
    if (!paths.isEmpty())
        addFrom(paths);
}

void CompareHandler::addFolder()
{
    const QString folder = dialogs_.folderName(tr("フォルダーから追加"), folder_.folder());
    if (!folder.isEmpty())
        addFrom({folder});
}

bool CompareHandler::alreadyKept(const RunRecord& record, const QString&) const
{
    // The same file read twice: the same moment, ticks and results. The condition may have been
    // changed since, so it does not count.
    const ResultTexts& results = record.results();
    // addFrom puts each run it adds at the front of runs_ at once, so the same file given twice in
    // one call is caught on its second reading.
    return std::any_of(runs_.begin(), runs_.end(), [&](const KeptRunSummary& run) {
        return run.startedAt == record.startedAt() && run.tickCount == record.tickCount() &&
               run.meanPowerText == results.average && run.peakPowerText == results.powerMax &&
               run.energyText == results.energy;
    });
}

int CompareHandler::addFrom(const QStringList& paths)
{
    std::vector<ResultCsvError> errors;
    std::vector<RunId> added;
    int already = 0;
    // The list follows the library once, after the last run went in.
    adding_ = true;
    for (const QString& path : paths) {
        // Each path may be a file or a folder. Errors from all paths are gathered and reported in
        // one message at the end.
        ResultCsvBatch batch = readResultCsvs(path);
        errors.insert(errors.end(), batch.errors.begin(), batch.errors.end());
        for (ResultCsvRun& run : batch.runs) {
            if (alreadyKept(*run.record, run.condition)) {
                ++already;
                continue;
            }
            if (const std::optional<RunId> id = library_.add(*run.record, run.condition)) {
                added.push_back(*id);
                // The summary is inserted only so alreadyKept sees it; the reload after the loop
                // replaces runs_ with the library's own list.
                if (std::optional<KeptRunSummary> summary = library_.summary(*id))
                    runs_.insert(runs_.begin(), std::move(*summary));
            } else {
                errors.push_back({run.path, 0, tr("測定の記録に追加できませんでした。")});
            }
        }
    }

    adding_ = false;
    // The reload happens after adding_ is cleared, so the list reflects every run that went in.
    reload();
    // What was just added is what the teacher wants to see: checked while there is room.
    for (const RunId id : added)
        if (checked_.size() < kMostComparedRuns && form_) {
            form_->setChecked(id, true);
            checked_.push_back(id);
        }
    orderCheckedAsListed();
    compare();

    // Runs skipped as duplicates are counted separately from those added.
    QString status = tr("%1 件の測定を追加しました。").arg(added.size());
    if (already > 0)
        status += tr("%1 件はすでに一覧にあります。").arg(already);
    if (form_)
        form_->showStatus(status);

    if (!errors.empty()) {
        QStringList lines;
        // At most kMostNamedErrors errors are named. E.g. 13 errors give 10 lines and one line
        // counting the other 3.
        for (std::size_t i = 0; i < errors.size() && i < kMostNamedErrors; ++i)
            lines << errors[i].message();
        if (errors.size() > kMostNamedErrors)
            lines << tr("ほかに %1 件のファイルを読めませんでした。").arg(errors.size() - kMostNamedErrors);
        dialogs_.messageBox(tr("次のファイルは、このプログラムが保存した測定結果として読めなかったため、"
                               "追加しませんでした。\n\n") +
                                lines.join(QLatin1Char('\n')),
                            tr("ファイルから追加"), MessageIcon::Warning);
    }
    // Duplicates and runs the library refused are not counted.
    return static_cast<int>(added.size());
}

void CompareHandler::setSummaryResult(SummaryResult result)
{
    // Choosing the same result again does not recompute.
    if (result == summaryResult_)
        return;
    summaryResult_ = result;
    compare();
}

bool CompareHandler::save(const SaveRequest& request)
{
    const bool saved = saveOrChooseElsewhere(dialogs_, folder_, request);
    // The status reads the folder after saving, so it names the folder in force once the save is
    // done.
    if (saved && form_)
        form_->showStatus(tr("保存しました（保存先: %1）。").arg(QDir::toNativeSeparators(folder_.folder())));
    return saved;
}

bool CompareHandler::savePicture()
{
    // With no runs compared nothing is saved and false is returned; the window also disables these
    // buttons then.
    if (comparison_->runs.empty())
        return false;
    SaveRequest request = comparisonPictureSaveRequest(*comparison_, clock_());
    request.failed = tr("グラフを画像に保存できませんでした。");
    request.title = tr("保存できません");
    return save(request);
}

bool CompareHandler::saveTable()
{
    if (comparison_->runs.empty())
        return false;
    SaveRequest request = comparisonTableSaveRequest(*comparison_, clock_());
    request.failed = tr("表をCSVファイルに保存できませんでした。");
    request.title = tr("保存できません");
    return save(request);
}

void CompareHandler::runAdded(RunId id)
{
    // Runs going in from files are handled by addFrom once it ends.
    if (adding_)
        return;
    reload();
    // A run that ends while the window is open joins the comparison while there is room.
    if (checked_.size() < kMostComparedRuns && form_) {
        form_->setChecked(id, true);
        setChecked(id, true);
    }
}

void CompareHandler::runRemoved(RunId)
{
    // reload drops a removed run from checked_ and the cache, and compare rebuilds the comparison
    // without it.
    reload();
    compare();
}

void CompareHandler::conditionChanged(RunId id, const QString& condition)
{
    // The cached copy is patched so the new condition shows without reading the run's ticks again.
    if (const auto found = loaded_.find(id); found != loaded_.end())
        found->second.summary.condition = condition;
    reload();
    compare();
}

} // namespace pelmora
