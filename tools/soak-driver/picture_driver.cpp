// The result picture of one fixed 20-second run, saved as the result window saves it, so that
// the Windows build's files can be checked beside the Linux build's:
//   pelmora-picture-driver FOLDER
//     writes FOLDER/Sample_202612139057.png and .pdf and prints "png: PATH" and "pdf: PATH".
#include "measurement/result_picture.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

// Meter 1 on voltage rising from 10 V, meter 2 on current around 1 A, one reading of meter 1
// above its axis.
pelmora::ResultPictureData fixedRun()
{
    constexpr int seconds = 20;
    pelmora::ResultPictureData data;
    data.graphs[0] = {"電　圧", "時間　[s]", "電圧[V]", seconds, 100, false, {}};
    data.graphs[1] = {"電　流", "時間　[s]", "電流[A]", seconds, 2, false, {}};
    data.graphs[2] = {"電　力", "時間　[s]", "電力[W]", seconds, 600, false, {}};
    data.graphs[3] = {"電　圧　・　電　流", "電圧[V]", "電流[A]", 100, 2, true, {}};
    for (int i = 1; i <= seconds; ++i) {
        const double volts = i == 7 ? 150 : 10 + 4 * i;
        const double amperes = 0.5 + 0.05 * i;
        data.graphs[0].points.emplace_back(i, volts);
        data.graphs[1].points.emplace_back(i, amperes);
        data.graphs[2].points.emplace_back(i, volts * amperes);
        data.graphs[3].points.emplace_back(volts, amperes);
    }
    data.results = {"20", "130.5", "270", "2610"};
    data.measuredAt = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is left to the caller: Qt's offscreen platform on Windows knows no fonts and
    // would write every text as empty boxes, so there the picture is drawn on the windows one,
    // as in the program.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelmora-picture-driver FOLDER\n");
        return 2;
    }
    const pelmora::PictureFilesResult saved =
        pelmora::saveResultPicture(QDir(QString::fromLocal8Bit(argv[1])).absolutePath(),
                                   QStringLiteral("Sample_202612139057"), fixedRun());
    if (!saved.ok()) {
        std::fprintf(stderr, "%s\n", saved.error.toUtf8().constData());
        return 1;
    }
    std::printf("png: %s\npdf: %s\n", qPrintable(QDir::toNativeSeparators(saved.pngPath)),
                qPrintable(QDir::toNativeSeparators(saved.pdfPath)));
    return 0;
}
