/*
 * Checks pelmora::SecondaryWindow, a holder that builds its window lazily through a factory: a use
 * through operator-> or use() creates the window hidden and runs the factory, whose builds the
 * fixture counts. The tests show that hide keeps the window and its contents, that destroy()
 * discards it even from the window's own button, and that a window deleting itself on close no
 * longer counts as existing; after either, the next use builds and loads a new one.
 */
#include "platform/secondary_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SmallWindow : public QWidget
{
public:
    SmallWindow() : field(new QLineEdit(this)), cancel(new QPushButton(this)) {}
    QLineEdit* field;
    QPushButton* cancel;
};

class SecondaryWindowTest : public ::testing::Test
{
protected:
    // Each build increments loads and fills the field with "loaded", so a test can tell a new
    // window from the kept one.
    SecondaryWindowTest()
        : holder([this] {
              auto window = std::make_unique<SmallWindow>();
              ++loads; // load handling
              window->field->setText(QStringLiteral("loaded"));
              return window;
          })
    {}

    // Deferred deletions wait for a DeferredDelete event; sending the posted ones makes them
    // happen at a known point without running an event loop.
    static void deliverDeferredDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int loads = 0;
    pelmora::SecondaryWindow<SmallWindow> holder;
};

TEST_F(SecondaryWindowTest, AMereWriteCreatesItHiddenAndLoadsItOnce)
{
    EXPECT_FALSE(holder.exists());
    holder->field->setText(QStringLiteral("No Data"));
    ASSERT_TRUE(holder.exists());
    EXPECT_FALSE(holder.use().isVisible());
    EXPECT_EQ(loads, 1);

    holder->field->setText(QStringLiteral("電　圧 [V]"));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(holder->field->text(), QStringLiteral("電　圧 [V]"));
}

TEST_F(SecondaryWindowTest, HideKeepsTheWindowAndItsContents)
{
    holder.show();
    EXPECT_TRUE(holder->isVisible());
    holder->field->setText(QStringLiteral("kept"));
    holder.hide();
    EXPECT_TRUE(holder.exists());
    EXPECT_FALSE(holder->isVisible());
    EXPECT_EQ(holder->field->text(), QStringLiteral("kept"));
    EXPECT_EQ(loads, 1);
}

TEST_F(SecondaryWindowTest, DestroyFromItsOwnButtonDiscardsItAndTheNextUseBuildsANewOne)
{
    holder.show();
    holder->field->setText(QStringLiteral("typed"));
    QObject::connect(holder->cancel, &QPushButton::clicked, [this] { holder.destroy(); });
    QPointer<SmallWindow> old = &holder.use();

    old->cancel->click();
    EXPECT_FALSE(holder.exists());
    // Right after the click the window must still exist, its deletion deferred, yet already be
    // hidden.
    const bool keptHidden = !old.isNull() && !old->property("visible").toBool();
    EXPECT_TRUE(keptHidden) << "deleted inside its own click handler, or still shown";
    deliverDeferredDeletes();
    EXPECT_TRUE(old.isNull());

    // This use builds a second window: the field holds the factory's text, not "typed", and loads
    // reaches 2.
    EXPECT_EQ(holder->field->text(), QStringLiteral("loaded"));
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(holder->isVisible());
}

TEST_F(SecondaryWindowTest, AWindowThatDeletesItselfCountsAsDestroyed)
{
    // close() then deletes the window through a deferred delete the holder did not ask for;
    // exists() must still turn false.
    holder->setAttribute(Qt::WA_DeleteOnClose);
    holder.show();
    holder->close();
    deliverDeferredDeletes();
    EXPECT_FALSE(holder.exists());
    holder->field->setText(QStringLiteral("again"));
    EXPECT_EQ(loads, 2);
}

} // namespace
