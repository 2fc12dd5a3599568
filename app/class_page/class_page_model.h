// What the class page shows, kept as the program shows it: a sink of the live readings (the
// same texts the main window gets: captions, values, 「---」 for a silent meter, power and the
// day's energy), the run's record (its P–t points, the seconds left, its results) and the
// library of runs (the table of kept runs and their files).
//
// While it is active it turns what changed into one update message at a time, at most one
// every kShortestInterval (changes in between are gathered into the next); a page that connects
// starts from snapshot(). Inactive, it only keeps the texts, which costs next to nothing.
//
// Messages are JSON objects with any of:
//   "live": {"meters": [{"name", "unit", "value", "silent"}, ...2], "power", "energy"}
//   "run":  {"serial", "state": "idle"|"running"|"finished", "time", "seconds", "left",
//            "from", "power": [W per tick from index "from"], "results": {"time", "average",
//            "powerMax", "energy"}}
//   "runs": {"total", "list": [{"id", "when", "condition", "time", "mean", "peak", "energy"}]}
// A new "serial" is a new run: the page forgets the points of the last one.
#pragma once

#include "acquisition/live_display.h"
#include "class_page/class_page_content.h"
#include "measurement/run_library.h"

#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <list>
#include <utility>

namespace pelmora {

class RunRecord;

class ClassPageModel : public QObject, public LiveDisplay, public ClassPageContent
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShortestInterval{200};
    // The newest kept runs the table lists; older ones stay downloadable by their address.
    static constexpr int kRunsListed = 50;

    // The record must outlive this; `silentValueText` is what the main window shows for a
    // silent meter.
    ClassPageModel(const RunRecord& record, QString silentValueText, QObject* parent = nullptr);
    ~ClassPageModel() override;

    // The library of kept runs (none: no table, no files). It must outlive this or be unset.
    void setRunLibrary(RunLibrary* library);
    // Today, for the date line of the result files (tests fix it).
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // Updates are made only while active.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // LiveDisplay
    void showValue(Meter meter, const QString& text) override;
    void showCaptions(Meter meter, const FunctionCaptions& captions) override;
    void showDroppedFrames(Meter, long, const QString&) override {}
    void showSilence(Meter meter, int secondsAgo) override;
    void showHeard(Meter meter) override;
    void showPower(const QString& text) override;
    void showEnergy(const QString& text, double wattSeconds) override;

    // ClassPageContent
    ClassPageFile page() override;
    QByteArray snapshot() override;
    std::optional<ClassPageFile> runFile(qint64 runId, RunFile kind) override;

signals:
    void update(const QByteArray& message);

private:
    struct MeterShown
    {
        QString name;
        QString unit;
        QString value;
        bool silent = false;
    };

    void liveChanged();
    void runChanged();
    void schedule();
    void push();
    QJsonObject liveJson() const;
    QJsonObject runJson(int from) const;
    QJsonObject runsJson();

    const RunRecord& record_;
    QString silentValueText_;
    QPointer<RunLibrary> library_;
    std::function<QDate()> today_;
    std::array<MeterShown, 2> meters_;
    QString power_;
    QString energy_;

    bool active_ = false;
    bool liveDirty_ = false;
    bool runDirty_ = false;
    bool runsDirty_ = false;
    int runSerial_ = 1;
    int pointsSent_ = 0; // the run's points every connected page has
    QJsonObject runs_;
    bool runsKnown_ = false;
    QTimer pushTimer_;
    QElapsedTimer lastPush_;

    ClassPageFile page_;
    // The files made last, newest first: a class downloading one run asks for it many times.
    std::list<std::pair<QString, ClassPageFile>> files_;
};

} // namespace pelmora
