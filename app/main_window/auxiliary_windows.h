// The main window's two small windows, each created hidden at its first use (a write into
// one of its controls included) and kept until it is destroyed: the per-second values
// window frmSecond and the axis-maximum dialog frmYmax, with the buttons that show them.
#pragma once

#include "measurement/second_form.h"
#include "measurement/ymax_form.h"
#include "platform/secondary_window.h"

#include <QObject>

namespace pelmora {

class MeasureWindow;

class AuxiliaryWindows : public QObject
{
    Q_OBJECT

public:
    // The main window must outlive this; both windows are its dialogs.
    explicit AuxiliaryWindows(MeasureWindow& main, QObject* parent = nullptr);
    ~AuxiliaryWindows() override;

    SecondaryWindow<SecondForm>& frmSecond() { return frmSecond_; }
    SecondaryWindow<YmaxForm>& frmYmax() { return frmYmax_; }

private:
    std::unique_ptr<SecondForm> createSecond();
    std::unique_ptr<YmaxForm> createYmax();

    MeasureWindow& main_;
    SecondaryWindow<SecondForm> frmSecond_;
    SecondaryWindow<YmaxForm> frmYmax_;
};

} // namespace pelmora
