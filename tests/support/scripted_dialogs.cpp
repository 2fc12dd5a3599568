/*
 * Answers Dialogs calls from scripted queues, one per kind of box, and records every box asked
 * for. Each box method first passes the box to show(), which stores it and runs the optional
 * whileOpen hook, and only then takes the front of its queue. When a queue is empty, an input box
 * throws, a message box returns its default button, and save, folder and open dialogs return
 * empty, which stands for Cancel. Save dialogs and folder choosers draw from the same path queue,
 * so their answers are used in whatever order the code under test opens them. EnterPresser keeps
 * the recording but answers input boxes with their offered text.
 */
#include "scripted_dialogs.h"

#include <stdexcept>

namespace pelmora::test {

void ScriptedDialogs::answerInputs(std::initializer_list<std::optional<QString>> answers)
{
    // Appends, so answers from several calls queue up behind any not yet used.
    inputs_.insert(inputs_.end(), answers.begin(), answers.end());
}

void ScriptedDialogs::answerMessages(std::initializer_list<MessageResult> answers)
{
    messages_.insert(messages_.end(), answers.begin(), answers.end());
}

void ScriptedDialogs::answerPaths(std::initializer_list<std::optional<QString>> answers)
{
    paths_.insert(paths_.end(), answers.begin(), answers.end());
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& proposedPath,
                                      const QString& filter)
{
    // The filter is stored in text and the proposed path in defaultText.
    show({ShownBox::Kind::SaveFile, filter, title, MessageIcon::None, MessageButtons::Ok,
          MessageResult::Ok, proposedPath});
    if (paths_.empty())
        return {};
    const std::optional<QString> answer = paths_.front();
    paths_.pop_front();
    // A scripted std::nullopt becomes an empty string, the same answer as Cancel.
    return answer.value_or(QString());
}

QStringList ScriptedDialogs::openFileNames(const QString& title, const QString& start,
                                           const QString& filter)
{
    show({ShownBox::Kind::OpenFiles, filter, title, MessageIcon::None, MessageButtons::Ok,
          MessageResult::Ok, start});
    if (files_.empty())
        return {};
    const QStringList answer = files_.front();
    files_.pop_front();
    return answer;
}

QString ScriptedDialogs::folderName(const QString& title, const QString& start)
{
    // Shares paths_ with saveFileName: after answerPaths({"a", "b"}), a save dialog followed by a
    // folder chooser gets "a" and then "b".
    show({ShownBox::Kind::Folder, {}, title, MessageIcon::None, MessageButtons::Ok,
          MessageResult::Ok, start});
    if (paths_.empty())
        return {};
    const std::optional<QString> answer = paths_.front();
    paths_.pop_front();
    return answer.value_or(QString());
}

void ScriptedDialogs::show(const ShownBox& box)
{
    // Stored before the hook runs, so the hook and any test reading shown() already see this box.
    shown_.push_back(box);
    if (hook_)
        hook_(box);
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText)
{
    show({ShownBox::Kind::Input, prompt, title, MessageIcon::None, MessageButtons::Ok,
          MessageResult::Ok, defaultText});
    // Throws instead of answering empty, so a test that forgot to script an input fails at once
    // rather than quietly seeing Cancel.
    if (inputs_.empty())
        throw std::logic_error("ScriptedDialogs: an input box was shown with no answer scripted");
    const std::optional<QString> answer = inputs_.front();
    inputs_.pop_front();
    return answer.value_or(QString());
}

MessageResult ScriptedDialogs::messageBox(const QString& text, const QString& title,
                                          MessageIcon icon, MessageButtons buttons,
                                          MessageResult defaultButton)
{
    show({ShownBox::Kind::Message, text, title, icon, buttons, defaultButton, {}});
    // With no scripted answer left, the default button counts as pressed.
    if (messages_.empty())
        return defaultButton;
    const MessageResult answer = messages_.front();
    messages_.pop_front();
    return answer;
}

QString EnterPresser::inputBox(const QString& prompt, const QString& title,
                               const QString& defaultText)
{
    show({ShownBox::Kind::Input, prompt, title, MessageIcon::None, MessageButtons::Ok,
          MessageResult::Ok, defaultText});
    // Never consults inputs_; message boxes still use the inherited scripted answers.
    return defaultText;
}

} // namespace pelmora::test
