#include "measurement/result_window.h"

#include "ui_result_window.h"

#include <QScreen>

namespace pelmora {

ResultWindow::ResultWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ResultWindow>())
{
    ui_->setupUi(this);
    // A fixed single border: the close box stays, maximise and minimise do not exist.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cmdMakeFile, &QPushButton::clicked, this, &ResultWindow::saveClicked);
    connect(ui_->cmdCheck, &QPushButton::clicked, this, &ResultWindow::closeClicked);
    connect(ui_->cmdSavePicture, &QPushButton::clicked, this, &ResultWindow::savePictureClicked);
    connect(ui_->cmdCopyPicture, &QPushButton::clicked, this, &ResultWindow::copyPictureClicked);
}

ResultWindow::~ResultWindow() = default;

ResultTexts ResultWindow::resultTexts() const
{
    return {ui_->txtTime->text(), ui_->txtAverage->text(), ui_->txtPower_Max->text(),
            ui_->txtJule->text()};
}

void ResultWindow::setResultTexts(const ResultTexts& texts)
{
    ui_->txtTime->setText(texts.time);
    ui_->txtAverage->setText(texts.average);
    ui_->txtPower_Max->setText(texts.powerMax);
    ui_->txtJule->setText(texts.energy);
}

void ResultWindow::present()
{
    show();
    raise();
    activateWindow();
    ui_->cmdCheck->setFocus();
}

QPushButton& ResultWindow::saveButton() const
{
    return *ui_->cmdMakeFile;
}

QPushButton& ResultWindow::closeButton() const
{
    return *ui_->cmdCheck;
}

QPushButton& ResultWindow::savePictureButton() const
{
    return *ui_->cmdSavePicture;
}

QPushButton& ResultWindow::copyPictureButton() const
{
    return *ui_->cmdCopyPicture;
}

void ResultWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    adjustSize();
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace pelmora
