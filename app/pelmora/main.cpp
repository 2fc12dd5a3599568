#include "comm_control_factory.h"
#include "measure_controller.h"
#include "qt_dialogs.h"
#include "window_placement.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The program ends only through its own two exits.
    QApplication::setQuitOnLastWindowClosed(false);
    pelmora::useJapaneseInterfaceFont();

    pelmora::QtDialogs dialogs;
    pelmora::MeasureController frmMeasure(&pelmora::makeCommControl, dialogs);
    dialogs.setParentWidget(&frmMeasure.window());
    frmMeasure.startUp();
    return QApplication::exec();
}
