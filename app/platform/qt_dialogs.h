// The program's modal boxes as real Qt boxes. Each runs a nested event loop, so receive
// events and timer ticks keep being handled while it is open.
#pragma once

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace pelmora {

class QtDialogs : public Dialogs
{
    Q_DECLARE_TR_FUNCTIONS(QtDialogs)
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    // The window the boxes are centred on (none: centred on the screen).
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    MessageResult messageBox(const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons, MessageResult defaultButton) override;
    QString saveFileName(const QString& title, const QString& proposedPath,
                         const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& start,
                              const QString& filter) override;
    QString folderName(const QString& title, const QString& start) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace pelmora
