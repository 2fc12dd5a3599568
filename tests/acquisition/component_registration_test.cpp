// First start: the program registers the component installed beside it when nobody has.
#include "acquisition/component_registration.h"

#include <QDir>
#include <QRegularExpression>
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
    EXPECT_TRUE(check.description.contains(QStringLiteral("部品のファイルが見つかりません。")))
        << check.description.toStdString();
    EXPECT_FALSE(QFile::exists(store));
}

// The start-up box tells the teacher in Japanese which file in which folder failed; the
// object model's own English wording stays in the log.
TEST_F(ComponentSetup, AFileThatIsNoComponentIsNamedWithItsFolder)
{
    const QString notALibrary = dir.filePath(QStringLiteral("lib/libquorvel.so"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();

    const ComponentCheck check = ensureComponentRegistered({notALibrary});
    EXPECT_FALSE(check.ok);
    const QString folder = QDir::toNativeSeparators(dir.filePath(QStringLiteral("lib")));
    EXPECT_TRUE(check.description.contains(
        QStringLiteral("部品のファイル「libquorvel.so」(フォルダー「%1」)を登録できません")
            .arg(folder)))
        << check.description.toStdString();
    // Apart from the names of the component, file and folder, nothing English.
    QString rest = check.description;
    rest.remove(folder)
        .remove(QStringLiteral("libquorvel.so"))
        .remove(QStringLiteral("Quorvel.FtClass1"));
    rest.remove(QRegularExpression(QStringLiteral("0x[0-9A-F]{8}")));
    EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
        << check.description.toStdString();
}

} // namespace
} // namespace pelmora
