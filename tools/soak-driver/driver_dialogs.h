// The answers a user gives when the program is driven headless: the port prompts get 1 then 2,
// the run-time prompt the run time; message boxes are recorded and take their default.
#pragma once

#include "platform/dialogs.h"

#include <QJsonArray>
#include <QString>
#include <utility>

class DriverDialogs : public pelmora::Dialogs
{
public:
    explicit DriverDialogs(QString runSeconds) : runSeconds_(std::move(runSeconds)) {}

    QString inputBox(const QString& prompt, const QString&, const QString&) override
    {
        if (prompt.contains(QStringLiteral("測定時間")))
            return runSeconds_;
        nextPort_ = nextPort_ == 1 ? 2 : 1;
        return QString::number(nextPort_);
    }
    pelmora::MessageResult messageBox(const QString& text, const QString&, pelmora::MessageIcon,
                                      pelmora::MessageButtons,
                                      pelmora::MessageResult defaultButton) override
    {
        messages.append(text);
        return defaultButton;
    }

    QJsonArray messages;

private:
    QString runSeconds_;
    int nextPort_ = 2;
};
