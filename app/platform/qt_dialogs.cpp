#include "platform/qt_dialogs.h"

#include <QFileDialog>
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
    // A screen reader names the box by its title, as it is shown.
    box.setAccessibleName(title);
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

MessageResult QtDialogs::messageBox(const QString& text, const QString& title, MessageIcon icon,
                                    MessageButtons buttons, MessageResult defaultButton)
{
    QMessageBox box(qtIcon(icon), title, displayText(text), QMessageBox::NoButton, parent_);
    box.setAccessibleName(title);

    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* elsewhere = nullptr;
    QPushButton* preferred = nullptr;
    QPushButton* backOut = nullptr;
    if (buttons == MessageButtons::YesNo) {
        yes = box.addButton(tr("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(tr("いいえ(&N)"), QMessageBox::NoRole);
        preferred = defaultButton == MessageResult::No ? no : yes;
        backOut = no;
    } else {
        if (buttons == MessageButtons::OkSaveElsewhere)
            elsewhere = box.addButton(tr("別の場所に保存"), QMessageBox::ActionRole);
        ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
        preferred = defaultButton == MessageResult::SaveElsewhere && elsewhere ? elsewhere : ok;
        backOut = ok;
    }
    // Enter answers the default button. Escape and the close box back out, and backing out
    // must change nothing: on the exit question a Yes would close the ports and lose a run.
    box.setDefaultButton(preferred);
    box.setEscapeButton(backOut);
    box.exec();

    const auto* clicked = box.clickedButton();
    if (clicked == nullptr)
        clicked = backOut;
    if (clicked == yes)
        return MessageResult::Yes;
    if (clicked == no)
        return MessageResult::No;
    if (clicked == elsewhere)
        return MessageResult::SaveElsewhere;
    return MessageResult::Ok;
}

QString QtDialogs::saveFileName(const QString& title, const QString& proposedPath,
                                const QString& filter)
{
    // No overwrite question: the save never writes over a file, it takes the next free name.
    return QFileDialog::getSaveFileName(parent_, title, proposedPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QStringList QtDialogs::openFileNames(const QString& title, const QString& start,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent_, title, start, filter);
}

QString QtDialogs::folderName(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent_, title, start);
}

} // namespace pelmora
