// The title splash frmTitle, shown while the main window loads.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmTitle;
}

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
