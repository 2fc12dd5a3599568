// The title splash frmTitle, shown while the main window loads.
#pragma once

#include "ui_title_window.h"

#include <QWidget>
#include <memory>

namespace pelmora {

class TitleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TitleWindow(QWidget* parent = nullptr);
    ~TitleWindow() override;

    Ui::frmTitle& ui() { return *ui_; }

signals:
    // Raised inside close(), before the window disappears: a handler that keeps the thread
    // busy here keeps the splash on the screen.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::frmTitle> ui_;
};

} // namespace pelmora
