// First start: the program registers the component installed beside it when nobody has.
#include "component_registration.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace pelmora {
namespace {

class ComponentSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = dir.filePath(QStringLiteral("registry"));
        ::setenv("PELMORA_REGISTRY", store.toLocal8Bit().constData(), 1);
    }
    void TearDown() override { ::unsetenv("PELMORA_REGISTRY"); }

    QTemporaryDir dir;
    QString store;
};

TEST_F(ComponentSetup, RegistersTheLibraryFoundAndThenFindsItRegistered)
{
    const QStringList candidates = {dir.filePath(QStringLiteral("missing/libquorvel.so")),
                                    QStringLiteral(QUORVEL_LIBRARY)};
    const ComponentCheck first = ensureComponentRegistered(candidates);
    ASSERT_TRUE(first.ok) << first.description.toStdString();
    EXPECT_TRUE(first.registeredNow);
    EXPECT_EQ(first.library, QStringLiteral(QUORVEL_LIBRARY));
    EXPECT_TRUE(QFile::exists(store));

    const ComponentCheck second = ensureComponentRegistered({});
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.registeredNow);
}

TEST_F(ComponentSetup, SaysWhyWhenNothingCanBeRegistered)
{
    // A relative path is never loaded, even when such a file exists in the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFileInfo(QStringLiteral(QUORVEL_LIBRARY)).absolutePath());
    const ComponentCheck check = ensureComponentRegistered(
        {QStringLiteral("libquorvel.so"), dir.filePath(QStringLiteral("nowhere/libquorvel.so"))});
    QDir::setCurrent(previous);
    EXPECT_FALSE(check.ok);
    EXPECT_FALSE(check.registeredNow);
    EXPECT_TRUE(check.description.contains(QStringLiteral("Quorvel.FtClass1")))
        << check.description.toStdString();
    EXPECT_TRUE(check.description.contains(QStringLiteral("nowhere/libquorvel.so")))
        << check.description.toStdString();
    EXPECT_FALSE(QFile::exists(store));
}

} // namespace
} // namespace pelmora
