// main() for test programs with windows: a QApplication on the headless platform unless
// another one is asked for, then the GoogleTest run. Every test gets a fresh folder of the
// program's own (where a run in progress is kept), so that no test meets another's record, nor
// the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FreshStateFolder : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        folder_ = std::make_unique<QTemporaryDir>();
        if (!folder_->isValid())
            return;
        qputenv("XDG_STATE_HOME", folder_->path().toLocal8Bit());
        qputenv("LOCALAPPDATA", folder_->path().toLocal8Bit());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder);
    return RUN_ALL_TESTS();
}
