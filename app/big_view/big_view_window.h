// The big view frmBigView 「大きく表示」: meter 1's and meter 2's readings with their captions
// and units, the power and the day's energy in digits that grow with the window, what the
// energy means, and during a run the seconds left and a small graph of its power. It only
// shows what BigViewHandler decided and tells when the user wants it closed (Esc, F11, its
// button) or the other theme; it is discarded when closed.
//
// The controls are laid out in proportion to the window, whatever its size: the three readings
// take three quarters of the height, the energy and the run share the rest.
#pragma once

#include "big_view/big_view_texts.h"

#include <QHash>
#include <QRect>
#include <QWidget>
#include <memory>

class QLabel;
class QScreen;

namespace Ui {
class frmBigView;
}

namespace pelmora {

class RunPowerGraph;

class BigViewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit BigViewWindow(QWidget* parent = nullptr);
    ~BigViewWindow() override;

    // Writes only what changed.
    void showTexts(const BigViewTexts& texts);
    const BigViewTexts& texts() const { return texts_; }
    RunPowerGraph& runGraph() const;
    void setTheme(BigViewTheme theme);

    // Shows the window on `screen` (its own when null): full-screen, or maximised.
    void present(QScreen* screen, bool fullScreen);

signals:
    void closeRequested(); // Esc, F11, cmdClose
    void themeClicked();   // cmdTheme

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Place
    {
        QRect rect;
        int largest = 0; // pixels
        Qt::Alignment alignment;
    };

    void layOut();
    // A label into its place, its text as large as the place allows up to `largest` pixels.
    void place(QLabel& label, const QRect& rect, int largest, Qt::Alignment alignment);
    void refit(QLabel& label);
    void setLabelText(QLabel& label, const QString& text);

    std::unique_ptr<Ui::frmBigView> ui_;
    BigViewTexts texts_;
    QHash<QLabel*, Place> places_;
};

} // namespace pelmora
