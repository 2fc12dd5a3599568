// The result window frmResult: the four results of a run and the buttons to save them, to take
// the graphs away as a picture, or to close.
// It only shows; ResultHandler decides what the buttons do.
#pragma once

#include "measurement/result_texts.h"

#include <QWidget>
#include <memory>

class QPushButton;

namespace Ui {
class ResultWindow;
}

namespace pelmora {

class ResultWindow : public QWidget
{
    Q_OBJECT

public:
    // Discarded when closed, by a button or the title bar; keep a QPointer to it.
    explicit ResultWindow(QWidget* parent = nullptr);
    ~ResultWindow() override;

    ResultTexts resultTexts() const;
    void setResultTexts(const ResultTexts& texts);

    // Shows the window, centred on its screen the first time, with the focus on cmdCheck.
    void present();

    QPushButton& saveButton() const;        // cmdMakeFile
    QPushButton& closeButton() const;       // cmdCheck
    QPushButton& savePictureButton() const; // cmdSavePicture
    QPushButton& copyPictureButton() const; // cmdCopyPicture

signals:
    void saveClicked();
    void closeClicked();
    void savePictureClicked();
    void copyPictureClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::ResultWindow> ui_;
    bool placed_ = false;
};

} // namespace pelmora
