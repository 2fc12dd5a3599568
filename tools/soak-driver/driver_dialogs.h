// The answers a user gives when the program is driven headless: the port prompts get 1 then 2
// (or, accepting the offers, whatever the prompt came filled with, as Enter does), the run-time
// prompt the run time; message boxes are recorded and take their default; save dialogs and
// folder choosers are cancelled.
#pragma once

#include "platform/dialogs.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <utility>

class DriverDialogs : public pelmora::Dialogs
{
public:
    explicit DriverDialogs(QString runSeconds, bool acceptOffers = false)
        : runSeconds_(std::move(runSeconds)), acceptOffers_(acceptOffers)
    {}

    QString inputBox(const QString& prompt, const QString&, const QString& filled) override
    {
        if (prompt.contains(QStringLiteral("測定時間")))
            return runSeconds_;
        if (acceptOffers_) {
            // The prompt's last line says where meters were found.
            portEntries.append(filled + QLatin1Char('\t') + prompt.section(QLatin1Char('\n'), -1));
            return filled;
        }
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
    // Nobody there to choose a place: cancelled.
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString folderName(const QString&, const QString&) override { return {}; }

    QJsonArray messages;
    QStringList portEntries; // when accepted: what each port prompt came filled with, and why

private:
    QString runSeconds_;
    bool acceptOffers_;
    int nextPort_ = 2;
};
