// The axis-maximum dialog frmYmax: a choice of Y maximum for graph 1, graph 2 and the power
// graph. It only shows; AxisDialogHandler fills it and decides what its buttons do.
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class AxisDialog;
}

namespace pelmora {

class AxisDialog : public QWidget
{
    Q_OBJECT

public:
    explicit AxisDialog(QWidget* parent = nullptr);
    ~AxisDialog() override;

    QComboBox& meter1Maximum() const;
    QComboBox& meter2Maximum() const;
    QComboBox& powerMaximum() const;
    QLabel& meter1Name() const;
    QLabel& meter1Unit() const;
    QLabel& meter2Name() const;
    QLabel& meter2Unit() const;
    QPushButton& okButton() const;
    QPushButton& cancelButton() const;

signals:
    void okClicked();
    void cancelClicked();
    // The close box of the title bar (or any other close the window system asks for).
    void closeBoxClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::AxisDialog> ui_;
};

} // namespace pelmora
