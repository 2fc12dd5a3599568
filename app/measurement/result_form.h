// The result window frmResult: the four results of a run and the buttons to save or close.
// It only shows; ResultHandler decides what the buttons do.
#pragma once

#include "measurement/result_texts.h"

#include <QWidget>
#include <memory>

class QPushButton;

namespace Ui {
class ResultForm;
}

namespace pelmora {

class ResultForm : public QWidget
{
    Q_OBJECT

public:
    // Discarded when closed, by a button or the title bar; keep a QPointer to it.
    explicit ResultForm(QWidget* parent = nullptr);
    ~ResultForm() override;

    ResultTexts resultTexts() const;
    void setResultTexts(const ResultTexts& texts);

    // Shows the window, centred on its screen the first time, with the focus on cmdCheck.
    void present();

    QPushButton& saveButton() const;  // cmdMakeFile
    QPushButton& closeButton() const; // cmdCheck

signals:
    void saveClicked();
    void closeClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::ResultForm> ui_;
    bool placed_ = false;
};

} // namespace pelmora
