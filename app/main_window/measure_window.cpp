#include "main_window/measure_window.h"

#include "ui_measure_window.h"

#include <QCloseEvent>

namespace pelmora {

MeasureWindow::MeasureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::frmMeasure>())
{
    ui_->setupUi(this);
    // The boxes are only read; start on the first button rather than in a box.
    ui_->cmdPortSet->setFocus();
}

MeasureWindow::~MeasureWindow() = default;

void MeasureWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

} // namespace pelmora
