#include "acquisition/port_setup_flow.h"

#include "text/number_text.h"

#include <QObject>
#include <optional>

namespace pelmora {

PortSetupFlow::PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs)
    : controls_{&meter1, &meter2}, dialogs_(dialogs)
{}

QString PortSetupFlow::portTitle(Meter meter)
{
    return tr("通信ポート%1の設定").arg(numberOf(meter));
}

// An entry names a port when it is a number that rounds (halves to even) to 1…15. Testing the
// rounded number, not the typed one, keeps 0.4 or 15.5 from reaching the control: it would
// refuse them, and the open step would then open the port it held before, one nobody typed.
std::optional<int> PortSetupFlow::portNumber(const QString& entry)
{
    const std::optional<double> typed = strictNumber(entry.toStdString());
    const std::optional<int> rounded = typed ? roundHalfEvenToInt16(*typed) : std::nullopt;
    if (!rounded || *rounded < 1 || *rounded > 15)
        return std::nullopt;
    return rounded;
}

bool PortSetupFlow::bothOpen() const
{
    return control(Meter::One).portOpen() && control(Meter::Two).portOpen();
}

void PortSetupFlow::run()
{
    const QString title = tr("通信ポートの設定");
    if (bothOpen()) {
        dialogs_.messageBox(tr("2つの通信ポートは既に開いています。"), title,
                            MessageIcon::Information);
        return;
    }
    for (const Meter meter : kBothMeters)
        askAndOpen(meter);
    if (bothOpen())
        dialogs_.messageBox(
            tr("2つの通信ポートが開きました。テスターを操作して電圧、電流に設定してください。"),
            title, MessageIcon::Information);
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
    const QString entry =
        dialogs_.inputBox(tr("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)"), title, QString());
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
