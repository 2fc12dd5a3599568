// The main window frmMeasure: shows the controls; the handlers live in MeasureController.
#pragma once

#include "ui_measure_window.h" // the controls, for the handlers

#include <QWidget>
#include <memory>

namespace pelmora {

class MeasureWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MeasureWindow(QWidget* parent = nullptr);
    ~MeasureWindow() override;

    Ui::frmMeasure& ui() { return *ui_; }

signals:
    // The window is being closed by anything but the program itself (close box, system
    // menu, window system). The close always goes ahead.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::frmMeasure> ui_;
};

} // namespace pelmora
