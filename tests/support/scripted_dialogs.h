// Dialogs that answer from a script, or as an operator pressing Enter on every box, and record
// every box they were asked to show.
#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace pelmora::test {

struct ShownBox
{
    // SaveFile: a save dialog (defaultText: the proposed path); Folder: a folder chooser,
    // OpenFiles: an open dialog (defaultText: where it opened).
    enum class Kind { Input, Message, SaveFile, Folder, OpenFiles } kind;
    QString text; // prompt or message text; the filter of a save dialog
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult defaultButton = MessageResult::Ok;
    QString defaultText; // input boxes
};

class ScriptedDialogs : public Dialogs
{
public:
    // Answers for input boxes, in order; std::nullopt stands for Cancel ("").
    void answerInputs(std::initializer_list<std::optional<QString>> answers);
    // Answers for message boxes, in order; when none is left, the default button is pressed.
    void answerMessages(std::initializer_list<MessageResult> answers);
    // Answers for save dialogs and folder choosers, in order; std::nullopt (or none left)
    // stands for Cancel.
    void answerPaths(std::initializer_list<std::optional<QString>> answers);
    // Answers for open dialogs, in order; an empty list (or none left) stands for Cancel.
    void answerFiles(std::initializer_list<QStringList> answers) { files_.insert(files_.end(), answers); }
    // Runs while a box is "open" (after it is recorded, before it answers), e.g. to
    // deliver events that arrive while a modal box is up.
    void whileOpen(std::function<void(const ShownBox&)> hook) { hook_ = std::move(hook); }

    const std::vector<ShownBox>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    MessageResult messageBox(const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons, MessageResult defaultButton) override;
    QString saveFileName(const QString& title, const QString& proposedPath,
                         const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& start,
                              const QString& filter) override;
    QString folderName(const QString& title, const QString& start) override;

protected:
    // Records a box and runs the hook on it.
    void show(const ShownBox& box);

private:
    std::deque<std::optional<QString>> inputs_;
    std::deque<MessageResult> messages_;
    std::deque<std::optional<QString>> paths_;
    std::deque<QStringList> files_;
    std::vector<ShownBox> shown_;
    std::function<void(const ShownBox&)> hook_;
};

// Boxes answered as an operator who presses Enter: an input box gives the entry it offered, a
// message box its default button (unless answers for message boxes are scripted).
class EnterPresser : public ScriptedDialogs
{
public:
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
};

} // namespace pelmora::test
