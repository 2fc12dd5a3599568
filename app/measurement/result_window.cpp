/*
 * Builds the window from its generated form, turns each button press and each edit of the
 * condition box into one of the window's own signals, and hands out its boxes and buttons by
 * reference for the handler to read, set and enable. The save-folder label keeps its full text in
 * saveFolderText_ and is shortened again whenever the label is resized, which an event filter on
 * the label catches. The first show sizes the window to its contents and centres it on its screen,
 * once only; later shows leave it where it is.
 */
#include "measurement/result_window.h"

#include "ui_result_window.h"

#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace pelmora {

ResultWindow::ResultWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ResultWindow>())
{
    ui_->setupUi(this);
    // A fixed single border: the close box stays, maximise and minimise do not exist.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Each button maps to exactly one signal and nothing here acts on a press; the connections in
    // the handler decide what happens.
    connect(ui_->cmdMakeFile, &QPushButton::clicked, this, &ResultWindow::saveClicked);
    connect(ui_->cmdCheck, &QPushButton::clicked, this, &ResultWindow::closeClicked);
    connect(ui_->cmdSavePicture, &QPushButton::clicked, this, &ResultWindow::savePictureClicked);
    connect(ui_->cmdCopyPicture, &QPushButton::clicked, this, &ResultWindow::copyPictureClicked);
    connect(ui_->cmdCompare, &QPushButton::clicked, this, &ResultWindow::compareClicked);
    connect(ui_->cmdSaveFolder, &QPushButton::clicked, this, &ResultWindow::saveFolderClicked);
    connect(ui_->cmdDesktopFolder, &QPushButton::clicked, this,
            &ResultWindow::desktopFolderClicked);
    // textEdited fires only for the user's typing, not for setCondition, so the handler does not
    // hear its own changes back.
    connect(ui_->txtCondition, &QLineEdit::textEdited, this, &ResultWindow::conditionEdited);
    connect(ui_->txtCondition, &QLineEdit::editingFinished, this, &ResultWindow::conditionDone);
    // The label's resizes reach eventFilter, where the shortened text is worked out again for the
    // new width.
    ui_->lblSaveFolder->installEventFilter(this);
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

void ResultWindow::setCondition(const QString& condition)
{
    ui_->txtCondition->setText(condition);
}

QLineEdit& ResultWindow::conditionBox() const
{
    return *ui_->txtCondition;
}

void ResultWindow::present()
{
    show();
    raise();
    activateWindow();
    ui_->cmdCheck->setFocus();
}

void ResultWindow::setSaveFolder(const QString& folder)
{
    saveFolderText_ = tr("保存先: %1").arg(folder);
    ui_->lblSaveFolder->setToolTip(saveFolderText_);
    // The label may show it shortened; the whole path is read out.
    ui_->lblSaveFolder->setAccessibleDescription(tr("結果を保存するフォルダー: %1").arg(folder));
    // Shortened at once as well, so a folder set after the label already has its width shows
    // without waiting for a resize.
    elideSaveFolder();
}

void ResultWindow::elideSaveFolder()
{
    // A width of at least 1 is passed, even before layout has given the label a size.
    QLabel& label = *ui_->lblSaveFolder;
    // The end of a path names the folder; its start is often the same for every folder.
    label.setText(label.fontMetrics().elidedText(saveFolderText_, Qt::ElideMiddle,
                                                 std::max(label.width(), 1)));
}

bool ResultWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the label's resizes are acted on; every event, this one included, still goes on to the
    // base filter.
    if (watched == ui_->lblSaveFolder && event->type() == QEvent::Resize)
        elideSaveFolder();
    return QWidget::eventFilter(watched, event);
}

QPushButton& ResultWindow::saveFolderButton() const
{
    return *ui_->cmdSaveFolder;
}

QPushButton& ResultWindow::desktopFolderButton() const
{
    return *ui_->cmdDesktopFolder;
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

QPushButton& ResultWindow::compareButton() const
{
    return *ui_->cmdCompare;
}

void ResultWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // placed_ makes sizing and centring happen once, so a window shown again keeps the place the
    // user moved it to.
    if (placed_)
        return;
    placed_ = true;
    // Sized to its contents before the frame is measured, so the centring works with the final
    // size.
    adjustSize();
    // screen() can be null; then the window stays where the system put it.
    if (const QScreen* where = screen()) {
        // The whole frame, title bar included, is centred on the screen's available area, and
        // moving it by its top-left places the window there.
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace pelmora
