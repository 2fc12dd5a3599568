/*
 * Sets up the frmTitle form in a frameless splash window and reports each close through closing()
 * before accepting it.
 */
#include "main_window/title_window.h"

#include "ui_title_window.h"

#include <QCloseEvent>

namespace pelmora {

TitleWindow::TitleWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::frmTitle>())
{
    ui_->setupUi(this);
}

TitleWindow::~TitleWindow() = default;

void TitleWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

} // namespace pelmora
