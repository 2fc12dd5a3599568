#include "measurement/result_csv_reader.h"

#include "text/number_text.h"
#include "text/shift_jis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <array>
#include <cmath>
#include <limits>

namespace pelmora {
namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ResultCsvReader", text);
}

// The lines before the data, numbered from 1 as the file's lines are.
constexpr int kDateLine = 1;
// kTimeLine is also the first of the four result lines, and kResultLines is indexed from it.
constexpr int kTimeLine = 2;
constexpr int kHeaderLine = 6;

struct ResultLine
{
    const char16_t* label;
    const char16_t* unit;
    const char* name; // for the user, when the line is wrong
};

// Lines 2 to 5.
constexpr std::array<ResultLine, 4> kResultLines{{
    {u"測定時間: ", u"秒", QT_TRANSLATE_NOOP("ResultCsvReader", "測定時間")},
    {u"平均電力値: ", u"W", QT_TRANSLATE_NOOP("ResultCsvReader", "平均電力値")},
    {u"最大瞬間電力値: ", u"W", QT_TRANSLATE_NOOP("ResultCsvReader", "最大瞬間電力値")},
    {u"積算電力値: ", u"J", QT_TRANSLATE_NOOP("ResultCsvReader", "積算電力値")},
}};

const ResultLine& resultLine(int line)
{
    return kResultLines[static_cast<std::size_t>(line - kTimeLine)];
}

QString resultName(int line)
{
    return tr(resultLine(line).name);
}

QString timeColumn()
{
    // The space inside is U+3000, the full-width space that the written header has.
    return QStringLiteral("時\u3000間 [s]");
}

// A number is taken only in the form the program writes it, so that the file the record gives
// again is this one.
std::optional<double> writtenDouble(const QString& field)
{
    // The parsed value is printed again with generalText, and a field that does not match that
    // print character for character is refused.
    const std::optional<double> value = strictNumber(field.toStdString());
    if (!value || QString::fromStdString(generalText(*value)) != field)
        return std::nullopt;
    return value;
}

std::optional<float> writtenSingle(const QString& field)
{
    const std::optional<double> value = strictNumber(field.toStdString());
    // Beyond the largest single it has no single to be.
    if (!value || !(std::fabs(*value) <= static_cast<double>(std::numeric_limits<float>::max())))
        return std::nullopt;
    // Only finite values within float range get here: the negated comparison also rejects NaN,
    // since every comparison with NaN is false.
    const auto single = static_cast<float>(*value);
    if (QString::fromStdString(generalTextSingle(single)) != field)
        return std::nullopt;
    return single;
}

QString notWritten(const QString& field)
{
    // An empty field gets a message of its own; any other field is quoted in the message.
    return field.isEmpty() ? tr("数がありません。")
                           : tr("「%1」は、このプログラムが書く数ではありません。").arg(field);
}

// "電　圧 [V]" names the quantity 電　圧; a column named otherwise ("No Data") is its own name.
MeterCaptions captionsOf(const QString& column)
{
    // The greedy (.+) runs up to the last " [" before a bracketed ending, so "a [b] [V]" names "a
    // [b]". The whole column text is kept as the second member.
    static const QRegularExpression withUnit(QStringLiteral("^(.+) \\[[^\\]]*\\]$"));
    const QRegularExpressionMatch match = withUnit.match(column);
    return {match.hasMatch() ? match.captured(1) : column, column};
}

// "y/m/d" without leading zeros.
std::optional<QDate> savedDate(const QString& text)
{
    static const QRegularExpression date(
        QStringLiteral("^([1-9][0-9]{0,3})/([1-9][0-9]?)/([1-9][0-9]?)$"));
    const QRegularExpressionMatch match = date.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern bars leading zeros; QDate then rejects days that do not exist, such as month 2
    // day 30.
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// The time of day in a name Sample_<stamp>.csv (Sample_<stamp>_<n>.csv when the name was
// taken), where the stamp is the year, month, day, hour, minute and second without leading
// zeros. Hour, minute and second are told apart only when their digits split one way: 1:21:5
// and 12:1:5 have the same stamp.
std::optional<QTime> timeOfDay(const QString& condition, QDate savedOn)
{
    static const QRegularExpression name(QStringLiteral("^Sample_([0-9]+)(?:_[1-9][0-9]*)?$"));
    const QRegularExpressionMatch match = name.match(condition);
    // The saved-on date, built unpadded just as fileNameStamp builds it, is a prefix of the stamp
    // of a file saved that same day.
    const QString day =
        QStringLiteral("%1%2%3").arg(savedOn.year()).arg(savedOn.month()).arg(savedOn.day());
    // Saved just as the day turned, the name may carry the day before.
    if (!match.hasMatch() || !match.captured(1).startsWith(day))
        return std::nullopt;
    // What follows the date is hour, minute and second run together, 3 to 6 digits.
    const QString digits = match.captured(1).mid(day.size());

    // A part is one digit, or two not starting with 0, and at most its largest value.
    const auto part = [&](qsizetype at, qsizetype length, int largest) -> std::optional<int> {
        // The stamp has no padding, so a two-digit part starting with 0 marks a split that cannot
        // be right.
        if (at + length > digits.size() || (length == 2 && digits[at] == QLatin1Char('0')))
            return std::nullopt;
        const int value = digits.mid(at, length).toInt();
        return value <= largest ? std::optional<int>(value) : std::nullopt;
    };
    std::optional<QTime> found;
    int ways = 0;
    // Every split into a 1- or 2-digit hour and minute is tried. For "235959" only 23|59|59 fits,
    // so the time is known. "1215" reads as 1|2|15, 1|21|5 and 12|1|5, three ways, so it is not.
    for (qsizetype h = 1; h <= 2; ++h)
        for (qsizetype m = 1; m <= 2; ++m) {
            // The second takes the digits that are left, which must be 1 or 2.
            const qsizetype s = digits.size() - h - m;
            if (s < 1 || s > 2)
                continue;
            const auto hour = part(0, h, 23);
            const auto minute = part(h, m, 59);
            const auto second = part(h + m, s, 59);
            if (hour && minute && second) {
                found = QTime(*hour, *minute, *second);
                ++ways;
            }
        }
    // More than one valid split leaves the time unknown rather than picking one.
    return ways == 1 ? found : std::nullopt;
}

class Reader
{
public:
    // bytes is held by reference: the Reader must not outlive the array, and readResultCsv uses it
    // within a single expression.
    Reader(const QByteArray& bytes, const QString& path) : bytes_(bytes), path_(path) {}

    ResultCsvRead read()
    {
        ResultCsvRead read;
        if (!readLines()) {
            read.error = {path_, errorLine_, error_};
            return read;
        }
        ResultCsvRun run;
        run.path = path_;
        run.condition = condition();
        run.savedOn = savedOn_;
        // The time of day comes from the file name only. Without a single reading the run starts
        // at midnight of the saved date, and timeOfDayKnown says so.
        const std::optional<QTime> time = timeOfDay(run.condition, savedOn_);
        run.timeOfDayKnown = time.has_value();
        run.record = std::make_unique<RunRecord>();
        RunRecord& record = *run.record;
        // The record as the run left it: started, its columns named, its ticks, its results.
        record.start(results_.time, seconds_, QDateTime(savedOn_, time.value_or(QTime(0, 0))));
        record.setCaptions(captions_);
        for (const RunInput& tick : ticks_)
            record.append(tick);
        record.finishAsKept(results_);
        read.run = std::move(run);
        return read;
    }

private:
    QString condition() const
    {
        // The file name, less a .csv ending in any case, is the run's condition; timeOfDay parses
        // it.
        QString name = QFileInfo(path_).fileName();
        if (name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            name.chop(4);
        return name;
    }

    bool fail(int line, const QString& what)
    {
        errorLine_ = line;
        error_ = what;
        return false;
    }

    // Every line in turn, the first one wrong ending the reading.
    bool readLines()
    {
        // readResultCsv can be given bytes directly, so the size limit is checked here too.
        if (bytes_.size() > kLargestResultCsv)
            return fail(0, tr("大きすぎます(%1 バイト)。測定結果のファイルは %2 バイトまでです。")
                               .arg(bytes_.size())
                               .arg(kLargestResultCsv));
        if (bytes_.isEmpty())
            return fail(0, tr("空のファイルです。"));
        qsizetype at = 0;
        int line = 0;
        // Every line must end in CR LF. Bytes after the last LF fail, so a file cut short is never
        // read as complete.
        while (at < bytes_.size()) {
            ++line;
            const qsizetype end = bytes_.indexOf('\n', at);
            if (end < 0)
                return fail(line, tr("行の終わり(CR LF)がありません。ファイルが途中で切れている"
                                     "か、後ろに余分なものがあります。"));
            // end == at is an LF at the very start of a line, with no CR before it.
            if (end == at || bytes_[end - 1] != '\r')
                return fail(line, tr("行の終わりがLFだけです。CR LFのはずです。"));
            // content leaves out the CR, so the checks that follow see only the line's text.
            const QByteArrayView content(bytes_.constData() + at, end - 1 - at);
            at = end + 1;
            if (content.contains('\r'))
                return fail(line, tr("行の途中にCRがあります。"));
            const std::optional<QString> text = decodeShiftJis(content);
            if (!text)
                return fail(line, tr("Shift_JIS(コードページ932)の文字として読めません。"));
            if (!readLine(line, *text))
                return false;
        }
        // The file ended before its column header.
        if (line < kHeaderLine) {
            const int missing = line + 1;
            return fail(missing, missing == kHeaderLine
                                     ? tr("列の名前の行がありません。")
                                     : tr("「%1」の行がありません。").arg(resultName(missing)));
        }
        return true;
    }

    bool readLine(int line, const QString& text)
    {
        if (line == kDateLine)
            return readDate(text);
        if (line < kHeaderLine)
            return readResult(line, text);
        if (line == kHeaderLine)
            return readHeader(text);
        return readData(line, text);
    }

    bool readDate(const QString& text)
    {
        const QString label = QStringLiteral("測定日: ");
        const std::optional<QDate> day =
            text.startsWith(label) ? savedDate(text.mid(label.size())) : std::nullopt;
        if (!day)
            return fail(kDateLine, tr("「測定日: 年/月/日」の行ではありません。"));
        savedOn_ = *day;
        return true;
    }

    bool readResult(int line, const QString& text)
    {
        const ResultLine& expected = resultLine(line);
        const QString label = QString::fromUtf16(expected.label);
        const QString unit = QString::fromUtf16(expected.unit);
        // The size test stops label and unit from overlapping in a short line that both starts and
        // ends with the matching texts.
        if (!text.startsWith(label) || !text.endsWith(unit) ||
            text.size() < label.size() + unit.size())
            return fail(line,
                        tr("「%1%2」の行ではありません。").arg(label, QStringLiteral("…") + unit));
        const QString value = text.mid(label.size(), text.size() - label.size() - unit.size());
        if (line == kTimeLine) {
            // The time stands as it was typed (blanks and all), as long as it is a number.
            const std::optional<double> seconds = strictNumber(value.toStdString());
            if (!seconds)
                return fail(line, tr("測定時間「%1」は数として読めません。").arg(value));
            seconds_ = *seconds;
            results_.time = value;
            return true;
        }
        // Each of the three power results must be a float printed the way generalTextSingle prints
        // it. The text is kept, not the number.
        if (!writtenSingle(value))
            return fail(line, resultName(line) + QStringLiteral(": ") + notWritten(value));
        QString* targets[] = {&results_.average, &results_.powerMax, &results_.energy};
        *targets[line - kTimeLine - 1] = value;
        return true;
    }

    bool readHeader(const QString& text)
    {
        const QStringList columns = text.split(QLatin1Char(','));
        // A default ColumnHeaders supplies the expected name of the power column.
        const ColumnHeaders headers;
        if (columns.size() != 4 || columns[0] != timeColumn() || columns[1] != headers.power)
            return fail(kHeaderLine, tr("列の名前の行「%1,%2,(計器1),(計器2)」ではありません。")
                                         .arg(timeColumn(), headers.power));
        // The meter columns may have any names; each one becomes the captions of its meter.
        captions_ = {captionsOf(columns[2]), captionsOf(columns[3])};
        return true;
    }

    bool readData(int line, const QString& text)
    {
        const int second = line - kHeaderLine;
        if (second > kLongestRun)
            return fail(line,
                        tr("測定は %1 秒までです。データの行が多すぎます。").arg(kLongestRun));
        const QStringList fields = text.split(QLatin1Char(','));
        if (fields.size() != 4)
            return fail(line, tr("欄が %1 つあります。秒、電力、計器1、計器2の 4 つのはずです。")
                                  .arg(fields.size()));
        if (fields[0] != QString::number(second))
            return fail(line, tr("秒の欄が「%1」です。%2 のはずです。").arg(fields[0]).arg(second));
        const std::optional<float> power = writtenSingle(fields[1]);
        if (!power)
            return fail(line, tr("電力の欄: %1").arg(notWritten(fields[1])));
        // Both meters start out silent, while power must be present on every tick.
        RunInput tick{std::nullopt, std::nullopt, *power};
        std::optional<double>* meters[] = {&tick.meter1, &tick.meter2};
        for (int meter = 0; meter < 2; ++meter) {
            // An empty field: the meter was silent at that tick.
            const QString& field = fields[2 + meter];
            if (field.isEmpty())
                continue;
            *meters[meter] = writtenDouble(field);
            if (!*meters[meter])
                return fail(line, tr("計器%1の欄: %2").arg(meter + 1).arg(notWritten(field)));
        }
        ticks_.push_back(tick);
        return true;
    }

    const QByteArray& bytes_;
    QString path_;
    // 0 when the error concerns the whole file rather than one line; message() then leaves out the
    // line.
    int errorLine_ = 0;
    QString error_;

    QDate savedOn_;
    double seconds_ = 0;
    ResultTexts results_;
    RunCaptions captions_;
    std::vector<RunInput> ticks_;
};

} // namespace

QString ResultCsvError::message() const
{
    const QString name = QFileInfo(path).fileName();
    // A folder error shows the full path. A file error shows only the file name, with the line
    // when there is one.
    if (folder)
        return tr("フォルダー「%1」: %2").arg(QDir::toNativeSeparators(path), what);
    return line > 0 ? tr("ファイル「%1」の %2 行目: %3").arg(name).arg(line).arg(what)
                    : tr("ファイル「%1」: %2").arg(name, what);
}

ResultCsvRead readResultCsv(const QByteArray& bytes, const QString& path)
{
    return Reader(bytes, path).read();
}

ResultCsvRead readResultCsvFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, {path, 0, tr("開けません。%1").arg(file.errorString())}};
    // One byte past the largest is enough to tell that it is too large.
    const QByteArray bytes = file.read(kLargestResultCsv + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, {path, 0, tr("読めません。%1").arg(file.errorString())}};
    if (bytes.size() > kLargestResultCsv)
        return {std::nullopt,
                {path, 0,
                 tr("大きすぎます(%1 バイト)。測定結果のファイルは %2 バイトまでです。")
                     .arg(file.size())
                     .arg(kLargestResultCsv)}};
    return readResultCsv(bytes, path);
}

ResultCsvBatch readResultCsvs(const QString& fileOrFolder)
{
    ResultCsvBatch batch;
    const QFileInfo info(fileOrFolder);
    QStringList paths;
    if (info.isDir()) {
        // Name filters match without regard to case: "*.CSV" renamed by hand is taken too.
        const QDir folder(fileOrFolder);
        // Sorted by name, so runs and errors come in the same order on every reading.
        for (const QString& name :
             folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
            paths << folder.filePath(name);
        if (paths.isEmpty()) {
            // The last field marks the error as one about a folder, which message() words
            // differently.
            batch.errors.push_back({fileOrFolder, 0, tr("CSVファイルがありません。"), true});
            return batch;
        }
    } else {
        paths << fileOrFolder;
    }
    // A failing file does not stop the others; each file ends up in either runs or errors.
    for (const QString& path : paths) {
        ResultCsvRead read = readResultCsvFile(path);
        if (read.ok())
            batch.runs.push_back(std::move(*read.run));
        else
            batch.errors.push_back(std::move(read.error));
    }
    return batch;
}

} // namespace pelmora
