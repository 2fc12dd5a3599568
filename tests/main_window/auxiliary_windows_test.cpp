// The per-second values window and the axis-maximum dialog in the running program: created
// hidden by the first reading, shown by their buttons, and the dialog's OK, cancel and
// close box against the main window's axis boxes.
#include "live_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace pelmora::test {
namespace {

class AuxiliaryWindowsLive : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        registerComponent();
        startProgram();
    }

    // Whether a window that may have been deleted is on the screen.
    static bool shown(const QObject* window)
    {
        return window != nullptr && window->property("visible").toBool();
    }

    static void deliverDeferredDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList axisBoxes()
    {
        return {ui().txtYmax1->text(), ui().txtYmax2->text(), ui().txtYmax->text(),
                ui().txtXmax3->text(), ui().txtYmax3->text()};
    }

    static void type(QComboBox& combo, const QString& text)
    {
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), text);
    }
};

// The axis dialog is written by every reading and so created by the first; the per-second
// window names its columns after the run's record, which follows the readings until a run is
// over, and is created at its first use.
TEST_F(AuxiliaryWindowsLive, TheFirstReadingCreatesTheAxisDialogHidden)
{
    EXPECT_FALSE(internals(*controller).perSecondWindow().exists());
    EXPECT_FALSE(internals(*controller).axisDialog().exists());

    reading(1, "DCV", 12, "12");
    EXPECT_FALSE(internals(*controller).perSecondWindow().exists());
    ASSERT_TRUE(internals(*controller).axisDialog().exists());
    PerSecondWindow& second = internals(*controller).perSecondWindow().use();
    AxisDialog& ymax = *internals(*controller).axisDialog().existing();
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(ymax.isVisible());
    EXPECT_EQ(second.meter1ColumnName().text(), Volts + " [V]");
    EXPECT_EQ(second.meter2ColumnName().text(), "No Data");
    EXPECT_EQ(second.powerColumnName().text(), "電\u3000力 [W]");
    EXPECT_EQ(ymax.meter1Name().text(), Volts);
    EXPECT_EQ(ymax.meter1Unit().text(), "V");
    EXPECT_EQ(ymax.meter2Name().text(), "No Data");
    // Its load handling ran at that moment: the choices, preset from the Y-max boxes.
    for (QComboBox* combo : {&ymax.meter1Maximum(), &ymax.meter2Maximum(), &ymax.powerMaximum()}) {
        ASSERT_EQ(combo->count(), 1000);
        EXPECT_EQ(combo->itemText(0), "1000");
        EXPECT_EQ(combo->itemText(999), "1");
    }
    EXPECT_EQ(ymax.meter1Maximum().currentText(), "100");
    EXPECT_EQ(ymax.meter2Maximum().currentText(), "100");
    EXPECT_EQ(ymax.powerMaximum().currentText(), "600");

    // The buttons show the very windows made before.
    ui().cmdPower_Second->click();
    ui().cmdYchange->click();
    EXPECT_EQ(internals(*controller).perSecondWindow().existing(), &second);
    EXPECT_EQ(internals(*controller).axisDialog().existing(), &ymax);
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(ymax.isVisible());
    EXPECT_EQ(ymax.meter1Maximum().currentText(), "100");

    second.closeButton().click();
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(internals(*controller).perSecondWindow().existing(), &second);
    EXPECT_EQ(second.meter1ColumnName().text(), Volts + " [V]");
}

TEST_F(AuxiliaryWindowsLive, OkCopiesTheChoicesIntoTheAxisBoxesInOrderAndHides)
{
    ui().cmdYchange->click();
    AxisDialog& ymax = internals(*controller).axisDialog().use();
    ASSERT_TRUE(ymax.isVisible());
    EXPECT_EQ(axisBoxes(), QStringList({"100", "100", "600", "100", "10"}));

    type(ymax.meter1Maximum(), "2.5"); // not one of the choices
    ymax.meter2Maximum().setCurrentIndex(ymax.meter2Maximum().findText("50"));
    type(ymax.powerMaximum(), "20");
    QStringList written;
    for (QLineEdit* box :
         {ui().txtYmax1, ui().txtYmax2, ui().txtYmax, ui().txtXmax3, ui().txtYmax3})
        QObject::connect(box, &QLineEdit::textChanged,
                         [&written, box] { written.append(box->objectName()); });

    ymax.okButton().click();
    EXPECT_EQ(written, QStringList({"txtYmax1", "txtYmax2", "txtYmax", "txtXmax3", "txtYmax3"}));
    EXPECT_EQ(axisBoxes(), QStringList({"2.5", "50", "20", "2.5", "50"}));
    EXPECT_DOUBLE_EQ(internals(*controller).graph(GraphId::Meter1OverTime).axes().yMaximum, 2.5);
    EXPECT_DOUBLE_EQ(internals(*controller).graph(GraphId::Meter2OverMeter1).axes().xMaximum, 2.5);
    EXPECT_DOUBLE_EQ(internals(*controller).graph(GraphId::Meter2OverMeter1).axes().yMaximum, 50);
    EXPECT_FALSE(ymax.isVisible());

    // Kept, not made anew: it shows what was confirmed.
    ui().cmdYchange->click();
    EXPECT_EQ(internals(*controller).axisDialog().existing(), &ymax);
    EXPECT_EQ(ymax.meter1Maximum().currentText(), "2.5");
    EXPECT_EQ(ymax.meter1Maximum().count(), 1000);

    // Confirming again unchanged writes nothing new, so no graph is redrawn.
    written.clear();
    ymax.okButton().click();
    EXPECT_EQ(written, QStringList());
}

TEST_F(AuxiliaryWindowsLive, CancelAndTheCloseBoxDiscardTheDialogAndWhatWasTyped)
{
    const std::function<void(AxisDialog&)> ways[] = {
        [](AxisDialog& form) { form.cancelButton().click(); },
        [](AxisDialog& form) { form.close(); },
    };
    for (const auto& leave : ways) {
        reading(1, "DCV", 12, "12");
        ui().cmdYchange->click();
        QPointer<AxisDialog> ymax = &internals(*controller).axisDialog().use();
        ASSERT_EQ(ymax->meter1Name().text(), Volts);
        type(ymax->meter1Maximum(), "7");

        leave(*ymax);
        EXPECT_FALSE(internals(*controller).axisDialog().exists());
        EXPECT_FALSE(shown(ymax));
        deliverDeferredDeletes();
        EXPECT_TRUE(ymax.isNull());
        EXPECT_EQ(axisBoxes(), QStringList({"100", "100", "600", "100", "10"}));

        // A new dialog, filled anew from the boxes; the captions wait for the next reading.
        ui().cmdYchange->click();
        AxisDialog& fresh = internals(*controller).axisDialog().use();
        EXPECT_TRUE(fresh.isVisible());
        EXPECT_EQ(fresh.meter1Maximum().currentText(), "100");
        EXPECT_EQ(fresh.meter1Maximum().count(), 1000);
        EXPECT_EQ(fresh.meter1Name().text(), "No Data");
        reading(1, "DCV", 3, "3");
        EXPECT_EQ(fresh.meter1Name().text(), Volts);
        fresh.cancelButton().click();
        deliverDeferredDeletes();
    }
}

TEST_F(AuxiliaryWindowsLive, DestroyingThePerSecondWindowHidesItAndTheNextUseStartsAfresh)
{
    reading(2, "DmA", 250, "250");
    ui().cmdPower_Second->click();
    QPointer<PerSecondWindow> second = &internals(*controller).perSecondWindow().use();
    second->appendSample("1", "2", "3");
    ASSERT_TRUE(shown(second));

    internals(*controller).perSecondWindow().destroy();
    EXPECT_FALSE(shown(second));
    deliverDeferredDeletes();
    EXPECT_TRUE(second.isNull());

    // A new window names its columns after the record, as the old one did.
    PerSecondWindow& fresh = internals(*controller).perSecondWindow().use();
    EXPECT_FALSE(shown(&fresh));
    EXPECT_EQ(fresh.meter2ColumnName().text(), "電\u3000流 [mA]");
    EXPECT_TRUE(fresh.powerEntries().isEmpty());
}

} // namespace
} // namespace pelmora::test
