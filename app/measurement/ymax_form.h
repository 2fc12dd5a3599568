// The axis-maximum dialog frmYmax: a choice of Y maximum for graph 1, graph 2 and the power
// graph. It only shows; YmaxHandler fills it and decides what its buttons do.
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class YmaxForm;
}

namespace pelmora {

class YmaxForm : public QWidget
{
    Q_OBJECT

public:
    explicit YmaxForm(QWidget* parent = nullptr);
    ~YmaxForm() override;

    QComboBox& cboYmax1() const;
    QComboBox& cboYmax2() const;
    QComboBox& cboYmax() const;
    QLabel& lblGraph1Name() const;
    QLabel& lblGraph1Unit() const;
    QLabel& lblGraph2Name() const;
    QLabel& lblGraph2Unit() const;
    QPushButton& cmdOK() const;
    QPushButton& cmdCancel() const;

signals:
    void okClicked();
    void cancelClicked();
    // The close box of the title bar (or any other close the window system asks for).
    void closeBoxClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::YmaxForm> ui_;
};

} // namespace pelmora
