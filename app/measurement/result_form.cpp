/*
 * Wraps the designer-built result form. The constructor builds the widgets and turns each button's
 * click into one of the form's own signals, so whoever handles them never touches the widgets. The
 * texts go in and out as one ResultTexts, and the first showing sizes the window and centres it on
 * its screen.
 */
#include "measurement/result_form.h"

#include "ui_result_form.h"

#include <QScreen>

namespace pelmora {

ResultForm::ResultForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ResultForm>())
{
    ui_->setupUi(this);
    // A fixed single border: the close box stays, maximise and minimise do not exist.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Closing deletes the form, and with it every child, such as a handler parented to it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cmdMakeFile, &QPushButton::clicked, this, &ResultForm::saveClicked);
    connect(ui_->cmdCheck, &QPushButton::clicked, this, &ResultForm::closeClicked);
    connect(ui_->cmdSavePicture, &QPushButton::clicked, this, &ResultForm::savePictureClicked);
    connect(ui_->cmdCopyPicture, &QPushButton::clicked, this, &ResultForm::copyPictureClicked);
}

ResultForm::~ResultForm() = default;

ResultTexts ResultForm::resultTexts() const
{
    return {ui_->txtTime->text(), ui_->txtAverage->text(), ui_->txtPower_Max->text(),
            ui_->txtJule->text()};
}

void ResultForm::setResultTexts(const ResultTexts& texts)
{
    ui_->txtTime->setText(texts.time);
    ui_->txtAverage->setText(texts.average);
    ui_->txtPower_Max->setText(texts.powerMax);
    ui_->txtJule->setText(texts.energy);
}

void ResultForm::present()
{
    show();
    raise();
    activateWindow();
    ui_->cmdCheck->setFocus();
}

QPushButton& ResultForm::saveButton() const
{
    return *ui_->cmdMakeFile;
}

QPushButton& ResultForm::closeButton() const
{
    return *ui_->cmdCheck;
}

QPushButton& ResultForm::savePictureButton() const
{
    return *ui_->cmdSavePicture;
}

QPushButton& ResultForm::copyPictureButton() const
{
    return *ui_->cmdCopyPicture;
}

void ResultForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placement happens only on the first showing, so a window the user has moved stays where it
    // was put when it is shown again.
    if (placed_)
        return;
    placed_ = true;
    // Sizing to the contents first makes frameGeometry the final size used for centring; with no
    // screen, the window keeps the position the system gave it.
    adjustSize();
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace pelmora
