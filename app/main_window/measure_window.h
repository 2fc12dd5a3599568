// The main window frmMeasure: shows the controls; the handlers live in MeasureController.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmMeasure;
}

namespace pelmora {

class AuxiliaryWindows;
class MeasureController;
namespace test {
class MeasureWindowAccess;
}

class MeasureWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MeasureWindow(QWidget* parent = nullptr);
    ~MeasureWindow() override;

signals:
    // The window is being closed by anything but the program itself (close box, system
    // menu, window system). The close always goes ahead.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls belong to the handlers that wire them up, and to the tests.
    friend class AuxiliaryWindows;
    friend class MeasureController;
    friend class test::MeasureWindowAccess;
    Ui::frmMeasure& ui() const { return *ui_; }

    std::unique_ptr<Ui::frmMeasure> ui_;
};

} // namespace pelmora
