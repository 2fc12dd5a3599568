#include "acquisition/port_setup_flow.h"

#include "text/number_text.h"

#include <QObject>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace pelmora {

PortSetupFlow::PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs,
                             MeterFinder* finder)
    : controls_{&meter1, &meter2}, dialogs_(dialogs), finder_(finder)
{}

QString PortSetupFlow::portTitle(Meter meter)
{
    return tr("通信ポート%1の設定").arg(numberOf(meter));
}

// An entry names a port when it is a number that rounds (halves to even) to 1…15, or to a
// number up to 255 of a port that exists (adapters on school PCs often sit above COM15).
// Testing the rounded number, not the typed one, keeps 0.4 or 15.5 from reaching the control:
// it would refuse them, and the open step would then open the port it held before, one nobody
// typed.
std::optional<int> PortSetupFlow::portNumber(const QString& entry) const
{
    const std::optional<double> typed = strictNumber(entry.toStdString());
    const std::optional<int> rounded = typed ? roundHalfEvenToInt16(*typed) : std::nullopt;
    if (!rounded || *rounded < 1 || *rounded > 255)
        return std::nullopt;
    if (*rounded > 15 && !(finder_ && finder_->portExists(*rounded)))
        return std::nullopt;
    return rounded;
}

bool PortSetupFlow::bothOpen() const
{
    return control(Meter::One).portOpen() && control(Meter::Two).portOpen();
}

std::optional<int> PortSetupFlow::offerFor(Meter meter) const
{
    const CommControl& port1 = control(Meter::One);
    for (const PortFinding& found : meters_) {
        const int number = found.port.number;
        if (meter == Meter::Two &&
            (number == offered1_ || (port1.portOpen() && number == port1.commPort())))
            continue;
        return number;
    }
    return std::nullopt;
}

QString PortSetupFlow::foundLine() const
{
    if (meters_.empty())
        return tr(
            "メーターが見つかりません。ケーブルとテスターの電源、PCボタンを確かめてください。");
    QStringList ports;
    for (const PortFinding& found : meters_) {
        const QString label = QString::fromStdString(found.port.label());
        ports << (found.port.name.empty() ? label
                                          : QStringLiteral("%1 (%2)").arg(
                                                label, QString::fromStdString(found.port.name)));
    }
    return tr("メーターが見つかったポート: %1").arg(ports.join(QStringLiteral(", ")));
}

// Both open ports carry meters found on voltage at this click.
bool PortSetupFlow::bothOnVoltage() const
{
    for (const Meter meter : kBothMeters) {
        const int number = control(meter).commPort();
        const auto found =
            std::find_if(meters_.begin(), meters_.end(),
                         [number](const PortFinding& f) { return f.port.number == number; });
        if (found == meters_.end() || (found->function != "DCV" && found->function != "ACV"))
            return false;
    }
    return true;
}

void PortSetupFlow::run()
{
    // The search keeps events flowing, so the button can be clicked again meanwhile.
    if (running_)
        return;
    running_ = true;
    const auto done = qScopeGuard([this] { running_ = false; });

    const QString title = tr("通信ポートの設定");
    if (bothOpen()) {
        dialogs_.messageBox(tr("2つの通信ポートは既に開いています。"), title,
                            MessageIcon::Information);
        return;
    }
    meters_.clear();
    offered1_.reset();
    if (finder_) {
        std::vector<int> held;
        for (const Meter meter : kBothMeters)
            if (control(meter).portOpen())
                held.push_back(control(meter).commPort());
        meters_ = metersAmong(finder_->find(held));
    }
    for (const Meter meter : kBothMeters)
        askAndOpen(meter);
    if (bothOpen()) {
        QString text =
            tr("2つの通信ポートが開きました。テスターを操作して電圧、電流に設定してください。");
        if (bothOnVoltage())
            text += QLatin1Char('\n') +
                    tr("2台とも電圧になっています。片方を電流に切り替えてください。");
        dialogs_.messageBox(text, title, MessageIcon::Information);
    }
}

// One meter's turn: asks for its port number and opens the port. A failing step does not end
// the turn; the last failure of the turn is shown at its end.
void PortSetupFlow::askAndOpen(Meter meter)
{
    CommControl& port = control(meter);
    const QString title = portTitle(meter);
    if (port.portOpen()) {
        dialogs_.messageBox(tr("通信ポート%1は開いています。").arg(numberOf(meter)), title,
                            MessageIcon::Information);
        return;
    }
    QString prompt = tr("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)");
    if (finder_)
        prompt += QLatin1Char('\n') + foundLine();
    const std::optional<int> offer = offerFor(meter);
    if (meter == Meter::One)
        offered1_ = offer;
    const QString entry =
        dialogs_.inputBox(prompt, title, offer ? QString::number(*offer) : QString());
    const std::optional<int> number = portNumber(entry);
    if (!number) {
        dialogs_.messageBox(tr("1～15のﾎﾟｰﾄ番号を入力してください。"), title, MessageIcon::Error);
        return;
    }

    std::optional<QString> pending;
    const CommResult numbered = port.setCommPort(*number);
    if (!numbered.ok)
        pending = numbered.description;
    const CommResult opened = port.setPortOpen(true);
    if (!opened.ok)
        pending = opened.description;
    if (pending)
        dialogs_.messageBox(*pending, title, MessageIcon::Warning);
}

void PortSetupFlow::reportConnectionLost(Meter meter, const QString& description)
{
    const QString text =
        tr("通信ポート%1のテスターとの接続が切れました。\n"
           "ケーブルとテスターを確認してから、「ポート設定」ボタンでポートを開き直してください。")
            .arg(numberOf(meter));
    dialogs_.messageBox(description.isEmpty() ? text : text + QStringLiteral("\n\n") + description,
                        portTitle(meter), MessageIcon::Warning);
}

void PortSetupFlow::watchConnections(QObject* context)
{
    for (const Meter meter : kBothMeters)
        QObject::connect(&control(meter), &CommControl::connectionLost, context,
                         [this, meter](const QString& why) { reportConnectionLost(meter, why); });
}

} // namespace pelmora
