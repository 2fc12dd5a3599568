/*
 * Builds the frmMeasure form inside a top-level window, turns each button press and the F11 key
 * into a signal of its own, and hands out references to the form's controls grouped per meter, per
 * graph and for the run's labels. The form is owned through ui_, so every reference handed out is
 * valid only while the window lives.
 */
#include "main_window/measure_window.h"

#include "ui_measure_window.h"

#include <QCloseEvent>
#include <QShortcut>

namespace pelmora {

// A top-level window whose frame shows only the title, system menu, minimize and close buttons:
// with CustomizeWindowHint, hints left out, such as maximize, are not shown.
MeasureWindow::MeasureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::frmMeasure>())
{
    ui_->setupUi(this);
    // The boxes are only read; start on the first button rather than in a box.
    ui_->cmdPortSet->setFocus();

    connect(ui_->cmdPortSet, &QPushButton::clicked, this, &MeasureWindow::portSetClicked);
    connect(ui_->cmdMeasure, &QPushButton::clicked, this, &MeasureWindow::measureClicked);
    connect(ui_->cmdPower_Second, &QPushButton::clicked, this, &MeasureWindow::perSecondClicked);
    connect(ui_->cmdYchange, &QPushButton::clicked, this, &MeasureWindow::axisMaxClicked);
    connect(ui_->cmdCompare, &QPushButton::clicked, this, &MeasureWindow::compareClicked);
    connect(ui_->cmdBigView, &QPushButton::clicked, this, &MeasureWindow::bigViewClicked);
    // Parented to the window, the shortcut goes with it and, in Qt's default context, fires only
    // while this window is active.
    auto* bigView = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(bigView, &QShortcut::activated, this, &MeasureWindow::bigViewKey);
    connect(ui_->cmdClassPage, &QPushButton::clicked, this, &MeasureWindow::classPageClicked);
    connect(ui_->cmdEnd, &QPushButton::clicked, this, &MeasureWindow::endClicked);
}

MeasureWindow::~MeasureWindow() = default;

MeterReadout MeasureWindow::readout(Meter meter) const
{
    const Ui::frmMeasure& ui = *ui_;
    if (meter == Meter::One)
        return {*ui.txtValue1,       *ui.lblData1,       *ui.lblUnit1, 0,
                *ui.lblGraph1YLabel, *ui.lblGraph3XLabel};
    // Meter 2's time graph is tab 1, and on graph 3 it takes the Y axis while meter 1 takes the X.
    return {*ui.txtValue2, *ui.lblData2, *ui.lblUnit2, 1, *ui.lblGraph2YLabel, *ui.lblGraph3YLabel};
}

QLineEdit& MeasureWindow::powerBox() const
{
    return *ui_->txtPower;
}

QLineEdit& MeasureWindow::energyBox() const
{
    return *ui_->txtPowerToday;
}

GraphPanel MeasureWindow::graphPanel() const
{
    const Ui::frmMeasure& ui = *ui_;
    // In the order of GraphPanel's fields, tabs 0 to 3; picGraph is the power graph on tab 2.
    return {*ui.SSTab1,
            {*ui.picGraph1, *ui.txtZero1, *ui.txtXmax1, *ui.txtYmax1},
            {*ui.picGraph2, *ui.txtZero2, *ui.txtXmax2, *ui.txtYmax2},
            {*ui.picGraph, *ui.txtZero, *ui.txtXmax, *ui.txtYmax},
            {*ui.picGraph3, *ui.txtZero3, *ui.txtXmax3, *ui.txtYmax3}};
}

RunLabels MeasureWindow::runLabels() const
{
    const Ui::frmMeasure& ui = *ui_;
    return {*ui.lblRestMsg, *ui.lblCount, *ui.lblSecondMsg, *ui.lblMsg};
}

void MeasureWindow::pressPortSet()
{
    ui_->cmdPortSet->click();
}

void MeasureWindow::pressMeasure()
{
    ui_->cmdMeasure->click();
}

void MeasureWindow::setClassPageAvailable(bool available)
{
    ui_->cmdClassPage->setVisible(available);
}

void MeasureWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}

} // namespace pelmora
