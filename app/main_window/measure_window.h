// The main window frmMeasure: shows the controls and says when its buttons are pressed; the
// handlers live in MeasureController. Its form stays private: the rest of the program gets
// the typed parts below.
#pragma once

#include "acquisition/meter.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace Ui {
class frmMeasure;
}

namespace pelmora {

class PictureBox;
namespace test {
class MeasureWindowAccess;
}

// Where one meter's reading shows on the main window and on the graph tabs.
struct MeterReadout
{
    QLineEdit& value;    // txtValue1 / txtValue2
    QLabel& name;        // lblData1 / lblData2
    QLabel& unit;        // lblUnit1 / lblUnit2
    int tab;             // its time graph's tab in the graph panel
    QLabel& graphYLabel; // the y axis of its time graph
    QLabel& graph3Label; // its axis of graph 3, which plots meter 2 against meter 1
};

// One graph: its picture box and the boxes of its axes.
struct GraphParts
{
    PictureBox& picture;
    QLineEdit& zero;
    QLineEdit& xMaximum;
    QLineEdit& yMaximum;
};

// The tab control SSTab1 with its four graphs.
struct GraphPanel
{
    QTabWidget& tabs;
    GraphParts meter1OverTime;   // tab 0
    GraphParts meter2OverTime;   // tab 1
    GraphParts powerOverTime;    // tab 2
    GraphParts meter2OverMeter1; // tab 3
};

// The timed run's countdown line and its closing message.
struct RunLabels
{
    QLabel& lblRestMsg;
    QLabel& lblCount;
    QLabel& lblSecondMsg;
    QLabel& lblMsg;
};

class MeasureWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MeasureWindow(QWidget* parent = nullptr);
    ~MeasureWindow() override;

    MeterReadout readout(Meter meter) const;
    QLineEdit& powerBox() const;  // txtPower
    QLineEdit& energyBox() const; // txtPowerToday
    GraphPanel graphPanel() const;
    RunLabels runLabels() const;

    // The buttons pressed as the operator presses them (a disabled button does nothing).
    void pressPortSet();
    void pressMeasure();

    // cmdClassPage is there only in a build with the class page.
    void setClassPageAvailable(bool available);

signals:
    void portSetClicked();   // cmdPortSet
    void measureClicked();   // cmdMeasure
    void perSecondClicked(); // cmdPower_Second
    void axisMaxClicked();   // cmdYchange
    void compareClicked();   // cmdCompare
    void bigViewClicked();   // cmdBigView
    void bigViewKey();       // F11
    void classPageClicked(); // cmdClassPage
    void endClicked();       // cmdEnd
    // The window is being closed by anything but the program itself (close box, system
    // menu, window system). The close always goes ahead.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests press and read the controls as the operator would.
    friend class test::MeasureWindowAccess;
    Ui::frmMeasure& ui() const { return *ui_; }

    std::unique_ptr<Ui::frmMeasure> ui_;
};

} // namespace pelmora
