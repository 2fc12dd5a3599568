// The bytes of the program's CSV files: Shift_JIS as Japanese Windows writes it (code page 932),
// the same on every platform whatever converter is underneath, and never a substitute.
#include "text/csv_file.h"
#include "text/shift_jis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace pelmora {
namespace {

TEST(ShiftJis, CharactersOfTheProgramsTextsHaveTheirCodes)
{
    struct Case
    {
        const char16_t* text;
        const char* hex;
    };
    const Case cases[] = {
        {u"Sample_1,2.5\r\n", "53 61 6d 70 6c 65 5f 31 2c 32 2e 35 0d 0a"},
        {u"電\u3000圧 [V]", "93 64 81 40 88 b3 20 5b 56 5d"},
        {u"積算電力値: 31.12J", "90 cf 8e 5a 93 64 97 cd 92 6c 3a 20 33 31 2e 31 32 4a"},
        {u"\u03bcA \u03a9", "83 ca 41 20 83 b6"},     // μ and Ω of the unit captions
        {u"\uff5e\uff0d\u2225", "81 60 81 7c 81 61"}, // the code page's own full-width forms
        {u"\u2460\u2116\u9ad9", "87 40 87 82 fb fc"}, // its extensions
        {u"", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto bytes = encodeShiftJis(text);
        ASSERT_TRUE(bytes) << text.toStdString();
        EXPECT_EQ(bytes->toHex(' '), QByteArray::fromHex(c.hex).toHex(' ')) << text.toStdString();
    }
}

TEST(ShiftJis, CharactersWithoutACodeAreRefusedAndNamed)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* first;
    };
    const Case cases[] = {
        {u"a\u00b5b", u"\u00b5"},       // the micro sign, unlike the Greek mu
        {u"x\u301cy\u2212", u"\u301c"}, // wave dash and minus: no best fit
        {u"\u00e9t\u00e9", u"\u00e9"},
        {u"ok \U0001F600", u"\U0001F600"}, // a pair counts as one character
        {u"\u00a5100", u"\u00a5"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QString unencodable;
        EXPECT_FALSE(encodeShiftJis(text, &unencodable)) << text.toStdString();
        EXPECT_EQ(unencodable, QString::fromUtf16(c.first)) << text.toStdString();
    }
    const QChar lone(char16_t(0xd800));
    QString unencodable;
    EXPECT_FALSE(encodeShiftJis(QStringLiteral("a") + lone, &unencodable));
    EXPECT_EQ(unencodable, QString(lone));
}

TEST(ShiftJis, BytesTheProgramWritesAreReadBackToTheirText)
{
    const char16_t* texts[] = {
        u"測定日: 2006/9/21",
        u"時\u3000間 [s],電\u3000力 [W],電\u3000流 [\u03bcA],抵\u3000抗 [\u03a9]",
        u"1,16.12,-8.33333333333333E-07,",
        u"\uff5e\uff0d\u2225\u2460\u2116\u9ad9",
        u"back\\slash ~tilde\t",
        u"",
    };
    for (const char16_t* text : texts) {
        const QString original = QString::fromUtf16(text);
        const auto bytes = encodeShiftJis(original);
        ASSERT_TRUE(bytes) << original.toStdString();
        EXPECT_EQ(decodeShiftJis(*bytes), original) << original.toStdString();
    }
}

TEST(ShiftJis, BytesThatAreNotTextItWritesAreRefused)
{
    const char* cases[] = {
        "31 81",             // a lead byte cut short
        "81 0d 0a",          // a lead byte before the line end
        "81 20",             // a lead byte with no second byte of its range after it
        "e6 b8 ac e5 ae 9a", // 測定 in UTF-8: its last byte starts a character
        "87 90",             // ≒ a second time, in the extensions: written as 81 e0
    };
    for (const char* hex : cases)
        EXPECT_FALSE(decodeShiftJis(QByteArray::fromHex(hex))) << hex;
}

TEST(CsvFile, LinesAreWrittenInShiftJisWithCrLfAndRefusalsNameTheCharacter)
{
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    const CsvFileResult saved =
        writeNewCsvFile(desktop.path(), QStringLiteral("Sample_20261231235959"),
                        {QStringLiteral("時\u3000間 [s],電\u3000力 [W]"), QStringLiteral("1,0.5")});
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    QFile file(saved.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex(' '),
              QByteArray::fromHex("8e 9e 81 40 8a d4 20 5b 73 5d 2c 93 64 81 40 97 cd 20 5b 57 5d "
                                  "0d 0a 31 2c 30 2e 35 0d 0a")
                  .toHex(' '));

    const CsvFileResult refused =
        writeNewCsvFile(desktop.path(), QStringLiteral("x"), {QStringLiteral("5\u00b5A")});
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("U+00B5"))) << refused.error.toStdString();
    EXPECT_EQ(QDir(desktop.path()).entryList(QDir::Files).size(), 1) << "nothing left behind";
}

#ifndef _WIN32
TEST(CsvFile, AFolderThatRefusesTheFileSaysWhyFromTheSystemsErrorCode)
{
    // A folder that takes no new file even from an administrator: what a guarded desktop looks
    // like to the program. /sys refuses access, or, where it is mounted read-only (as in many
    // containers), is a read-only place. The reason comes from the error code, and names no
    // Windows causes.
    const CsvFileResult refused =
        writeNewCsvFile(QStringLiteral("/sys"), QStringLiteral("Sample_1"), {QStringLiteral("1")});
    EXPECT_FALSE(refused.ok());
    ASSERT_TRUE(refused.refusal == CreateRefusal::Kind::AccessDenied ||
                refused.refusal == CreateRefusal::Kind::ReadOnly)
        << refused.error.toStdString();
    const QString reason = refused.refusal == CreateRefusal::Kind::AccessDenied
                               ? QStringLiteral("書き込みが拒否されました(")
                               : QStringLiteral("このフォルダーは読み取り専用です(");
    EXPECT_TRUE(refused.error.startsWith(
        QStringLiteral("フォルダー「/sys」がファイル「Sample_1.csv」の作成を拒否しました。\n") +
        reason))
        << refused.error.toStdString();
    EXPECT_FALSE(refused.textFailed);
    EXPECT_FALSE(refused.error.contains(QStringLiteral("Windows")));
}

TEST(CsvFile, RefusalsAreToldApartByTheirErrorCodes)
{
    const std::pair<int, CreateRefusal::Kind> codes[] = {
        {EACCES, CreateRefusal::Kind::AccessDenied}, {EPERM, CreateRefusal::Kind::AccessDenied},
        {EROFS, CreateRefusal::Kind::ReadOnly},      {ENOSPC, CreateRefusal::Kind::Full},
        {EDQUOT, CreateRefusal::Kind::Full},         {EIO, CreateRefusal::Kind::Other},
    };
    for (const auto& [code, kind] : codes) {
        EXPECT_EQ(refusalKind(code), kind) << code;
        const CreateRefusal refusal{kind, code, QStringLiteral("why")};
        const QString text = refusal.explanation();
        EXPECT_TRUE(text.contains(QStringLiteral("why"))) << text.toStdString();
    }
    const CreateRefusal readOnly{CreateRefusal::Kind::ReadOnly, EROFS, {}};
    EXPECT_TRUE(readOnly.explanation().contains(QStringLiteral("読み取り専用")));
    const CreateRefusal full{CreateRefusal::Kind::Full, ENOSPC, {}};
    EXPECT_TRUE(full.explanation().contains(QStringLiteral("いっぱい")));
}
#else
TEST(CsvFile, RefusalsAreToldApartByTheirErrorCodes)
{
    const std::pair<int, CreateRefusal::Kind> codes[] = {
        {ERROR_ACCESS_DENIED, CreateRefusal::Kind::AccessDenied},
        {ERROR_WRITE_PROTECT, CreateRefusal::Kind::ReadOnly},
        {ERROR_DISK_FULL, CreateRefusal::Kind::Full},
        {ERROR_HANDLE_DISK_FULL, CreateRefusal::Kind::Full},
        {ERROR_GEN_FAILURE, CreateRefusal::Kind::Other},
    };
    for (const auto& [code, kind] : codes)
        EXPECT_EQ(refusalKind(code), kind) << code;
    // On Windows a refused access names Controlled Folder Access and the program to allow.
    const CreateRefusal refusal{CreateRefusal::Kind::AccessDenied, ERROR_ACCESS_DENIED, {}};
    const QString denied = refusal.explanation();
    EXPECT_TRUE(denied.contains(QStringLiteral("コントロールされたフォルダー アクセス")));
    EXPECT_TRUE(denied.contains(QStringLiteral("Pelmora.exe")));
}
#endif

} // namespace
} // namespace pelmora
