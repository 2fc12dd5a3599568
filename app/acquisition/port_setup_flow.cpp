#include "port_setup_flow.h"

#include "number_text.h"

#include <QObject>
#include <optional>

namespace pelmora {

PortSetupFlow::PortSetupFlow(CommControl& meter1, CommControl& meter2, Dialogs& dialogs)
    : meter1_(meter1), meter2_(meter2), dialogs_(dialogs)
{}

QString PortSetupFlow::portTitle(int meter)
{
    return meter == 1 ? tr("通信ポート1の設定") : tr("通信ポート2の設定");
}

void PortSetupFlow::run()
{
    const QString title = tr("通信ポートの設定");
    if (meter1_.portOpen() && meter2_.portOpen()) {
        dialogs_.messageBox(tr("2つの通信ポートは既に開いています。"), title,
                            MessageIcon::Information);
        return;
    }
    turn(meter1_, 1);
    turn(meter2_, 2);
    if (meter1_.portOpen() && meter2_.portOpen())
        dialogs_.messageBox(
            tr("2つの通信ポートが開きました。テスターを操作して電圧、電流に設定してください。"),
            title, MessageIcon::Information);
}

// A failing step does not end the turn; the last failure of the turn is shown at its end.
void PortSetupFlow::turn(CommControl& control, int meter)
{
    const QString title = portTitle(meter);
    if (control.portOpen()) {
        dialogs_.messageBox(meter == 1 ? tr("通信ポート1は開いています。")
                                       : tr("通信ポート2は開いています。"),
                            title, MessageIcon::Information);
        return;
    }
    const QString entry =
        dialogs_.inputBox(tr("1～15のComﾎﾟｰﾄ番号を入力してください。(半角入力)"), title, QString());
    const std::optional<double> number = strictNumber(entry.toStdString());
    if (!number || !(*number > 0 && *number < 16)) {
        dialogs_.messageBox(tr("1～15のﾎﾟｰﾄ番号を入力してください。"), title, MessageIcon::Error);
        return;
    }

    std::optional<QString> pending;
    // Between 0 and 16 the rounded number always fits.
    const CommResult numbered = control.setCommPort(roundHalfEvenToInt16(*number).value_or(0));
    if (!numbered.ok)
        pending = numbered.description;
    const CommResult opened = control.setPortOpen(true);
    if (!opened.ok)
        pending = opened.description;
    if (pending)
        dialogs_.messageBox(*pending, title, MessageIcon::Warning);
}

void PortSetupFlow::reportConnectionLost(int meter, const QString& description)
{
    const QString text =
        tr("通信ポート%1のテスターとの接続が切れました。\n"
           "ケーブルとテスターを確認してから、「ポート設定」ボタンでポートを開き直してください。")
            .arg(meter);
    dialogs_.messageBox(description.isEmpty() ? text : text + QStringLiteral("\n\n") + description,
                        portTitle(meter), MessageIcon::Warning);
}

void PortSetupFlow::watchConnections(QObject* context)
{
    QObject::connect(&meter1_, &CommControl::connectionLost, context,
                     [this](const QString& why) { reportConnectionLost(1, why); });
    QObject::connect(&meter2_, &CommControl::connectionLost, context,
                     [this](const QString& why) { reportConnectionLost(2, why); });
}

} // namespace pelmora
