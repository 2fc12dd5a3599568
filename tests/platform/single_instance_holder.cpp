// A running copy for the tests: takes the one-copy lock in FOLDER, says so on standard output
// ("listening" once later starts can reach it) and runs until it is killed, which leaves the
// lock file behind as a crash would.
//   single-instance-holder FOLDER
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    pelmora::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (instance.claim(std::chrono::milliseconds(0)) != pelmora::SingleInstance::Claim::First)
        return 1;
    std::puts(instance.listening() ? "listening" : "not listening");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
