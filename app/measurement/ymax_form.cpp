#include "measurement/ymax_form.h"

#include "ui_ymax_form.h"

#include <QCloseEvent>

namespace pelmora {

YmaxForm::YmaxForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::YmaxForm>())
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
    connect(ui_->cmdOK, &QPushButton::clicked, this, &YmaxForm::okClicked);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &YmaxForm::cancelClicked);
}

YmaxForm::~YmaxForm() = default;

QComboBox& YmaxForm::cboYmax1() const
{
    return *ui_->cboYmax1;
}

QComboBox& YmaxForm::cboYmax2() const
{
    return *ui_->cboYmax2;
}

QComboBox& YmaxForm::cboYmax() const
{
    return *ui_->cboYmax;
}

QLabel& YmaxForm::lblGraph1Name() const
{
    return *ui_->lblGraph1Name;
}

QLabel& YmaxForm::lblGraph1Unit() const
{
    return *ui_->lblGraph1Unit;
}

QLabel& YmaxForm::lblGraph2Name() const
{
    return *ui_->lblGraph2Name;
}

QLabel& YmaxForm::lblGraph2Unit() const
{
    return *ui_->lblGraph2Unit;
}

QPushButton& YmaxForm::cmdOK() const
{
    return *ui_->cmdOK;
}

QPushButton& YmaxForm::cmdCancel() const
{
    return *ui_->cmdCancel;
}

void YmaxForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closeBoxClicked();
}

} // namespace pelmora
