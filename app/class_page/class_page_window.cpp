/*
 * Fills the class page form from ClassPageSharing's calls and turns its stop button and network
 * box into the two signals it emits.
 */
#include "class_page/class_page_window.h"

#include "ui_class_page_window.h"

namespace pelmora {

ClassPageWindow::ClassPageWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::ClassPageWindow>())
{
    ui_->setupUi(this);
    connect(ui_->cmdStopSharing, &QPushButton::clicked, this, &ClassPageWindow::stopClicked);
    // filling_ keeps refills made by setNetworks from being reported as the teacher's choice; -1
    // comes when the box is emptied.
    connect(ui_->cboNetwork, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            emit networkChosen(index);
    });
    // Starts empty, so the network choice stays hidden until setNetworks gives more than one.
    setNetworks({}, -1);
}

ClassPageWindow::~ClassPageWindow() = default;

void ClassPageWindow::setAddress(const QString& address)
{
    ui_->txtAddress->setText(address);
    // Moves the view to the start, so a long address shows its scheme and host, not its tail.
    ui_->txtAddress->setCursorPosition(0);
    ui_->picQrCode->setText(address);
    ui_->picQrCode->setAccessibleDescription(address);
}

void ClassPageWindow::setViewers(int count)
{
    ui_->lblViewers->setText(tr("見ている端末: %1 台").arg(count));
}

void ClassPageWindow::setNetworks(const QStringList& names, int current)
{
    filling_ = true;
    ui_->cboNetwork->clear();
    ui_->cboNetwork->addItems(names);
    ui_->cboNetwork->setCurrentIndex(current);
    filling_ = false;
    // With one network or none there is nothing to choose, so both label and box are hidden.
    const bool choice = names.size() > 1;
    ui_->lblNetwork->setVisible(choice);
    ui_->cboNetwork->setVisible(choice);
}

QLineEdit& ClassPageWindow::addressBox() const
{
    return *ui_->txtAddress;
}

QrCodeView& ClassPageWindow::qrCode() const
{
    return *ui_->picQrCode;
}

QLabel& ClassPageWindow::viewersLabel() const
{
    return *ui_->lblViewers;
}

QComboBox& ClassPageWindow::networkBox() const
{
    return *ui_->cboNetwork;
}

QPushButton& ClassPageWindow::stopButton() const
{
    return *ui_->cmdStopSharing;
}

} // namespace pelmora
