#include "acquisition/component_registration.h"
#include "acquisition/meter_finder.h"
#include "com/client.h"
#include "log/message_log.h"
#include "main_window/measure_controller.h"
#include "platform/keep_awake.h"
#include "platform/qt_dialogs.h"
#include "platform/single_instance.h"
#include "platform/state_folder.h"
#include "platform/window_placement.h"
#include "serial/comm_control_factory.h"
#include "serial/port_catalogue.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // Before anything can go wrong: a windowed program has no console for its diagnostics. The
    // file is opened once this is known to be the only copy (two copies would write over each
    // other's lines); until then the messages are held.
    pelmora::holdMessageLog();
    QApplication app(argc, argv);
    // The decoder objects are created and called on this thread (apartment-threaded on Windows).
    const pelmora::com::Apartment apartment;
    QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
    // One copy at a time, settled before the record of an unfinished run is looked at or a
    // port is opened: a later start brings the running copy forward and ends.
    pelmora::SingleInstance instance(pelmora::stateFolder());
    switch (instance.claim()) {
    case pelmora::SingleInstance::Claim::AlreadyRunning:
        // The running copy's log is its own; what this start said went to standard error.
        return 0;
    case pelmora::SingleInstance::Claim::NoAnswer:
        // The copy that holds the log does not answer: a line of ours cannot cross its lines.
        pelmora::installMessageLog(pelmora::stateFolder());
        return 1;
    case pelmora::SingleInstance::Claim::First:
    case pelmora::SingleInstance::Claim::Unguarded:
        pelmora::installMessageLog(pelmora::stateFolder());
        break;
    }
    // The program ends only through its own two exits.
    QApplication::setQuitOnLastWindowClosed(false);
    pelmora::useJapaneseInterfaceFont();

    pelmora::QtDialogs dialogs;
    pelmora::MeasureController::Options options;
    options.meterFinder =
        std::make_shared<pelmora::ProbingMeterFinder>(pelmora::systemPortCatalogue());
    options.keepAwake = pelmora::systemKeepAwake();
    pelmora::MeasureController controller(&pelmora::makeCommControl, dialogs, options);
    dialogs.setParentWidget(&controller.window());
    QObject::connect(&instance, &pelmora::SingleInstance::comeForwardRequested,
                     &controller.window(),
                     [&controller] { pelmora::bringToFront(controller.window()); });
    controller.startUp();
    // For a teacher who always shares the class page: on from the start.
    if (QCoreApplication::arguments().contains(QStringLiteral("--class-page")))
        controller.openClassPage();

    // Every frame is decoded through the registered component: make sure it is there, and
    // say so plainly when it cannot be, rather than showing no readings without a word.
    const pelmora::ComponentCheck component = pelmora::ensureComponentRegistered(
        pelmora::componentLibraryCandidates(QCoreApplication::applicationDirPath()));
    if (!component.ok) {
        dialogs.messageBox(QCoreApplication::translate(
                               "main", "測定値を読み取る部品 Quorvel を使えません。テスターの値は"
                                       "表示されません。\n\n%1")
                               .arg(component.description),
                           QStringLiteral("Pelmora"), pelmora::MessageIcon::Error,
                           pelmora::MessageButtons::Ok, pelmora::MessageResult::Ok);
    }
    return QApplication::exec();
}
