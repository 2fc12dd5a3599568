// Virtual ports in a temporary port directory, and a way to wait for the event loop.
// Tests that use it link pelmora_meter_sim.
#pragma once

#include "virtual_port.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace pelmora::test {

class PtyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("PELMORA_PORT_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("PELMORA_PORT_DIR"); }

    QString portDir() const { return dir_.path(); }

    // A virtual meter port linked as COMn.
    std::unique_ptr<metersim::VirtualPort> plug(int port)
    {
        auto p = std::make_unique<metersim::VirtualPort>(dir_.path().toStdString(), port);
        std::string error;
        EXPECT_TRUE(p->plug(&error)) << error;
        return p;
    }

    static void send(metersim::VirtualPort& port, const QByteArray& bytes)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        ASSERT_EQ(port.write(data, static_cast<std::size_t>(bytes.size())),
                  static_cast<std::size_t>(bytes.size()));
    }

    // Lets the event loop run for a while: for checking that nothing (more) happens.
    static void settle(int ms = 150) { QTest::qWait(ms); }

private:
    QTemporaryDir dir_;
};

// n distinct non-zero bytes starting at `first`.
inline QByteArray bytes(int n, int first = 1)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>(1 + (first - 1 + i) % 255));
    return b;
}

} // namespace pelmora::test
