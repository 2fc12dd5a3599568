// The program as it runs: its main window with the real serial controls on two virtual
// meter ports (COM1, COM2), opened through the port button with the answers "1" and "2",
// and the decoder component registered in a store of the test's own.
#pragma once

#include "com/self_registration.h"
#include "main_window/measure_controller.h"
#include "measure_window_access.h"
#include "pty_fixture.h"
#include "quorvel/frame_encoder.h"
#include "scripted_dialogs.h"
#include "serial/comm_control_factory.h"
#include "temporary_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace pelmora::test {

// The frame a meter on `function` sends for `value` (in the function's unit), on the finest
// range that shows it.
inline QByteArray meterFrame(const char* function, double value)
{
    const auto range = quorvel::autoRange(function, value);
    const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
    if (!reading) {
        ADD_FAILURE() << "no frame for " << function << " " << value;
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(reading->frame.data()),
                      static_cast<qsizetype>(reading->frame.size()));
}

class LiveFixture : public PtyFixture
{
protected:
    void SetUp() override
    {
        PtyFixture::SetUp();
        meter1 = plug(1);
        meter2 = plug(2);
    }

    void TearDown() override
    {
        controller.reset();
        registry.reset();
        PtyFixture::TearDown();
    }

    void registerComponent()
    {
        const auto done = com::callSelfRegistration(QUORVEL_LIBRARY_PATH, false);
        ASSERT_TRUE(done.status.ok()) << done.status.description;
    }

    // Starts the program (no title hold) and opens both ports through the port button.
    void startProgram()
    {
        controller.reset();
        MeasureController::Options options;
        options.holdTitle = [] {};
        options.endProgram = [] {};
        controller = std::make_unique<MeasureController>(&makeCommControl, dialogs, options);
        controller->startUp();
        dialogs.clear();
        dialogs.answerInputs({QStringLiteral("1"), QStringLiteral("2")});
        ui().cmdPortSet->click();
        ASSERT_TRUE(internals(*controller).port(Meter::One).portOpen());
        ASSERT_TRUE(internals(*controller).port(Meter::Two).portOpen());
    }

    Ui::frmMeasure& ui() { return test::ui(*controller); }
    metersim::VirtualPort& port(int meter) { return meter == 1 ? *meter1 : *meter2; }
    QLineEdit& txtValue(int meter) { return *(meter == 1 ? ui().txtValue1 : ui().txtValue2); }

    // Sends a meter's frame and waits until its value box shows `shown`.
    void reading(int meter, const char* function, double value, const QString& shown)
    {
        send(port(meter), meterFrame(function, value));
        ASSERT_TRUE(waitFor([&] { return txtValue(meter).text() == shown; }))
            << "meter " << meter << " shows \"" << txtValue(meter).text().toStdString()
            << "\", expected \"" << shown.toStdString() << "\"";
    }

    // Returns as soon as the condition holds; the bound only decides when to give up, and is
    // generous for a machine loaded with builds and other tests.
    static bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    // The eight places a meter's captions go, in the order they are written.
    QStringList captions(int meter)
    {
        const bool first = meter == 1;
        PerSecondWindow& second = internals(*controller).perSecondWindow().use();
        AxisDialog& ymax = internals(*controller).axisDialog().use();
        return {
            (first ? ui().lblData1 : ui().lblData2)->text(),
            (first ? ui().lblUnit1 : ui().lblUnit2)->text(),
            ui().SSTab1->tabText(meter - 1),
            (first ? ui().lblGraph1YLabel : ui().lblGraph2YLabel)->text(),
            (first ? ui().lblGraph3XLabel : ui().lblGraph3YLabel)->text(),
            (first ? second.meter1ColumnName() : second.meter2ColumnName()).text(),
            (first ? ymax.meter1Name() : ymax.meter2Name()).text(),
            (first ? ymax.meter1Unit() : ymax.meter2Unit()).text(),
        };
    }

    static QStringList captionsOf(const QString& name, const QString& unit, const QString& axis)
    {
        return {name, unit, name, axis, axis, axis, name, unit};
    }

    std::optional<TemporaryRegistry> registry{std::in_place};
    std::unique_ptr<metersim::VirtualPort> meter1;
    std::unique_ptr<metersim::VirtualPort> meter2;
    ScriptedDialogs dialogs;
    std::unique_ptr<MeasureController> controller;
};

inline const QString Volts = QStringLiteral("電\u3000圧");
inline const QString Amps = QStringLiteral("電\u3000流");

} // namespace pelmora::test
