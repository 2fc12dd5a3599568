// The window of 「クラスに表示」, frmClassPage: the page's address as large selectable text
// (txtAddress, 「アドレス」) and as a QR code (picQrCode), the number of devices watching
// (lblViewers), the network to share on when the computer has several (cboNetwork) and
// 「共有をやめる」 (cmdStopSharing). Closing it leaves the sharing on.
// It only shows; ClassPageSharing decides what its controls do.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class ClassPageWindow;
}

namespace pelmora {

class QrCodeView;

class ClassPageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ClassPageWindow(QWidget* parent = nullptr);
    ~ClassPageWindow() override;

    // The address in its box and as the QR code; empty while nothing is shared.
    void setAddress(const QString& address);
    void setViewers(int count);
    // The networks to choose from, and the one shared on. The choice shows only when there is
    // more than one.
    void setNetworks(const QStringList& names, int current);

    QLineEdit& addressBox() const;    // txtAddress
    QrCodeView& qrCode() const;       // picQrCode
    QLabel& viewersLabel() const;     // lblViewers
    QComboBox& networkBox() const;    // cboNetwork
    QPushButton& stopButton() const;  // cmdStopSharing

signals:
    void networkChosen(int index);
    void stopClicked();

private:
    std::unique_ptr<Ui::ClassPageWindow> ui_;
    bool filling_ = false;
};

} // namespace pelmora
