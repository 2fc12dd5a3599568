// First start: the program registers the component installed beside it when nobody has.
#include "acquisition/component_registration.h"
#include "captured_messages.h"
#include "platform/component_host.h"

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

    CapturedMessages log;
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

    // The log keeps, for whoever sets the machine up, each failure's code and the object
    // model's own words for it.
    const QString lines = CapturedMessages::lines().join(u'\n');
    for (const char* failed : {R"(Quorvel\.FtClass1: creation failed,)", "registration failed,"}) {
        const QRegularExpression line(
            QStringLiteral("^%1 0x[0-9A-F]{8} \\S").arg(QString::fromLatin1(failed)),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(lines.contains(line)) << failed << " in:\n" << lines.toStdString();
    }
    EXPECT_TRUE(lines.contains(notALibrary)) << lines.toStdString();
}

// The machine's classes are written only by an elevated process for a library that standard
// users cannot replace; everyone else gets the user's registration alone.
TEST(RegistrationPlanTest, MachineWideOnlyWhenElevatedAndUnderProgramFiles)
{
    const struct
    {
        bool elevated;
        bool protectedFolder;
        bool machineWide;
        const char* why;
    } cases[] = {
        {true, true, true, ""},
        {true, false, false, "outside Program Files"},
        {false, true, false, "elevated"},
        {false, false, false, "elevated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.elevated ? "elevated" : "standard") +
                     (c.protectedFolder ? ", Program Files" : ", elsewhere"));
        const RegistrationPlan plan = registrationPlan(c.elevated, c.protectedFolder);
        EXPECT_EQ(plan.machineWide, c.machineWide);
        EXPECT_EQ(plan.whyNot.empty(), c.machineWide);
        EXPECT_NE(plan.whyNot.find(c.why), std::string::npos) << plan.whyNot;
    }
}

TEST(RegistrationPlanTest, APathIsWithinAFolderByWholeNames)
{
    const std::wstring_view pf = LR"(\\?\C:\Program Files)";
    const struct
    {
        std::wstring_view path;
        std::wstring_view folder;
        bool within;
    } cases[] = {
        {LR"(\\?\C:\Program Files\Pelmora)", pf, true},
        {LR"(\\?\C:\Program Files)", pf, true},
        {LR"(\\?\c:\PROGRAM FILES\Pelmora\bin)", pf, true},
        {LR"(\\?\C:\Program Files\Pelmora)", LR"(\\?\C:\Program Files\)", true},
        {LR"(\\?\C:/Program Files/Pelmora)", pf, true},
        {LR"(\\?\C:\Program Files (x86)\Pelmora)", pf, false},
        {LR"(\\?\C:\Program FilesX\Pelmora)", pf, false},
        {LR"(\\?\C:\Program File)", pf, false},
        {LR"(\\?\D:\Program Files\Pelmora)", pf, false},
        {LR"(\\?\C:\Users\teacher\Desktop\Pelmora)", pf, false},
        {LR"(C:\Program Files\Pelmora)", pf, false}, // not in the system's own form
        {LR"(\\?\C:\Program Files\Pelmora)", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()) + " in " +
                     std::string(c.folder.begin(), c.folder.end()));
        EXPECT_EQ(pathWithin(c.path, c.folder), c.within);
    }
}

} // namespace
} // namespace pelmora
