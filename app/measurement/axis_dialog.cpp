#include "measurement/axis_dialog.h"

#include "ui_axis_dialog.h"

#include <QCloseEvent>

namespace pelmora {

AxisDialog::AxisDialog(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::AxisDialog>())
{
    ui_->setupUi(this);
    // A fixed dialog border with a close box, kept off the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The choices are only offered: what is typed stays exactly as typed. Inline completion
    // would turn a typed "10" into "1000" and "20" into "209", and Enter would add the text
    // to the choices.
    for (QComboBox* combo : {ui_->cboYmax1, ui_->cboYmax2, ui_->cboYmax})
        combo->setCompleter(nullptr);
    connect(ui_->cmdOK, &QPushButton::clicked, this, &AxisDialog::okClicked);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &AxisDialog::cancelClicked);
}

AxisDialog::~AxisDialog() = default;

QComboBox& AxisDialog::meter1Maximum() const
{
    return *ui_->cboYmax1;
}

QComboBox& AxisDialog::meter2Maximum() const
{
    return *ui_->cboYmax2;
}

QComboBox& AxisDialog::powerMaximum() const
{
    return *ui_->cboYmax;
}

QLabel& AxisDialog::meter1Name() const
{
    return *ui_->lblGraph1Name;
}

QLabel& AxisDialog::meter1Unit() const
{
    return *ui_->lblGraph1Unit;
}

QLabel& AxisDialog::meter2Name() const
{
    return *ui_->lblGraph2Name;
}

QLabel& AxisDialog::meter2Unit() const
{
    return *ui_->lblGraph2Unit;
}

QPushButton& AxisDialog::okButton() const
{
    return *ui_->cmdOK;
}

QPushButton& AxisDialog::cancelButton() const
{
    return *ui_->cmdCancel;
}

void AxisDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closeBoxClicked();
}

} // namespace pelmora
