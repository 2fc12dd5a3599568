// Keeps long runs in the library at argv[1], one after the other, for ever; says "kept <id>"
// after each. The crash test kills it while it saves.
#include "measurement/run_library.h"
#include "sample_runs.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    pelmora::RunLibrary library(QString::fromLocal8Bit(argv[1]));
    if (!library.isOpen())
        return 1;
    pelmora::RunRecord record;
    pelmora::test::recordSampleRun(record, pelmora::kLongestRun, QDateTime::currentDateTime());
    for (;;) {
        const std::optional<pelmora::RunId> id = library.add(record);
        if (!id)
            return 1;
        std::printf("kept %lld\n", static_cast<long long>(*id));
        std::fflush(stdout);
    }
}
