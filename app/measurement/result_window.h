// The result window frmResult: the four results of a run, its condition (txtCondition, what
// the class changed for this run: 「10Ω」, 「LED」), and the buttons to save them, to take the
// graphs away as a picture, or to close; the folder the saves go to, and the buttons to choose
// another one or to go back to the desktop.
// It only shows; ResultHandler decides what the buttons do.
#pragma once

#include "measurement/result_texts.h"

#include <QWidget>
#include <memory>

class QLineEdit;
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

    // txtCondition. Set by the handler; what the user types comes out of conditionEdited.
    void setCondition(const QString& condition);
    QLineEdit& conditionBox() const;

    // Shows the window, centred on its screen the first time, with the focus on cmdCheck.
    void present();

    // lblSaveFolder: 「保存先: <folder>」, shortened in the middle where the window is too
    // narrow for it (the whole of it in its hint and its description for screen readers).
    void setSaveFolder(const QString& folder);
    QString saveFolderText() const { return saveFolderText_; }

    QPushButton& saveButton() const;        // cmdMakeFile
    QPushButton& closeButton() const;       // cmdCheck
    QPushButton& savePictureButton() const; // cmdSavePicture
    QPushButton& copyPictureButton() const; // cmdCopyPicture
    QPushButton& compareButton() const;     // cmdCompare
    QPushButton& saveFolderButton() const;  // cmdSaveFolder
    QPushButton& desktopFolderButton() const; // cmdDesktopFolder

signals:
    void saveClicked();
    void closeClicked();
    void savePictureClicked();
    void copyPictureClicked();
    void compareClicked();
    void saveFolderClicked();
    void desktopFolderClicked();
    // The condition as typed so far, at every change the user makes.
    void conditionEdited(const QString& condition);
    // Typing the condition is over for now: Enter, or the focus went elsewhere.
    void conditionDone();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideSaveFolder();

    std::unique_ptr<Ui::ResultWindow> ui_;
    QString saveFolderText_;
    bool placed_ = false;
};

} // namespace pelmora
