#include "qt_dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pelmora {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Prompts are written with CR LF line ends; a label breaks on LF alone.
QString displayText(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog box(parent_);
    box.setWindowTitle(title);
    box.setLabelText(displayText(prompt));
    box.setTextValue(defaultText);
    box.setOkButtonText(tr("OK"));
    box.setCancelButtonText(tr("キャンセル"));
    box.setAccessibleName(tr("入力ボックス"));
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

MessageResult QtDialogs::messageBox(const QString& text, const QString& title, MessageIcon icon,
                                    MessageButtons buttons, MessageResult defaultButton)
{
    QMessageBox box(qtIcon(icon), title, displayText(text), QMessageBox::NoButton, parent_);
    box.setAccessibleName(tr("メッセージボックス"));

    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* preferred = nullptr;
    if (buttons == MessageButtons::YesNo) {
        yes = box.addButton(tr("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(tr("いいえ(&N)"), QMessageBox::NoRole);
        preferred = defaultButton == MessageResult::No ? no : yes;
    } else {
        ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
        preferred = ok;
    }
    box.setDefaultButton(preferred);
    // Escape and the close box answer the default button, as Enter does.
    box.setEscapeButton(preferred);
    box.exec();

    const auto* clicked = box.clickedButton();
    if (clicked == nullptr)
        clicked = preferred;
    if (clicked == yes)
        return MessageResult::Yes;
    if (clicked == no)
        return MessageResult::No;
    return MessageResult::Ok;
}

} // namespace pelmora
