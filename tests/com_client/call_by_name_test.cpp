// The shared late-bound call against the registered component, as the program makes it for
// every accepted frame: over the platform's COM on Windows (quorvel.dll registered by
// regsvr32), over the project's object model elsewhere (the component in a registration store
// of this build tree). The same expectations hold on both.
#include "com/client.h"
#include "quorvel/component.h"
#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace com = pelmora::com;
using quorvel::Annunciator;
using Bytes = std::vector<std::uint8_t>;

class CallByName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(apartment.status().ok()) << apartment.status().description;
    }

    static com::CallResult convert(const Bytes& bytes, std::int32_t lowerBound = 0)
    {
        return com::callByName(quorvel::kProgId, quorvel::kMethodName, bytes, lowerBound);
    }

    com::Apartment apartment;
};

Bytes frameOf(std::string_view display, std::initializer_list<Annunciator> lit)
{
    quorvel::FrameBuilder b;
    EXPECT_TRUE(b.display(display)) << display;
    for (Annunciator a : lit)
        b.on(a);
    return {b.frame().begin(), b.frame().end()};
}

std::string stagesDecode(const Bytes& bytes, std::int64_t lowerBound = 0)
{
    return quorvel::decodeFrame({bytes.data(), bytes.size(), lowerBound}).readingText;
}

// Frames of several functions, whole and cut, at both lower bounds: the component reached by
// name answers exactly as the decoding stages linked here.
TEST_F(CallByName, AnswersEveryFrameAsTheDecodingStages)
{
    const std::vector<Bytes> frames{
        frameOf("-1.234", {Annunciator::Volt}),
        frameOf(" 0.500", {Annunciator::AC, Annunciator::Volt}),
        frameOf(" 12.34", {Annunciator::Kilo, Annunciator::Ohm}),
        frameOf(" 1.000", {Annunciator::Micro, Annunciator::Farad}),
        frameOf("  123", {Annunciator::Milli, Annunciator::Ampere}),
        frameOf("  0L.0", {Annunciator::Mega, Annunciator::Ohm}),
        frameOf("  999", {Annunciator::Hertz}),
        frameOf(" 1234", {}),
    };
    for (const Bytes& full : frames) {
        for (const Bytes& bytes : {full, Bytes(full.begin(), full.begin() + 13)}) {
            for (std::int32_t lowerBound : {0, 1}) {
                const std::string expected = stagesDecode(bytes, lowerBound);
                if (expected.empty())
                    continue; // a failure: see the next test
                const com::CallResult r = convert(bytes, lowerBound);
                ASSERT_TRUE(r.ok()) << com::hexStatus(r.hr) << " " << r.description;
                EXPECT_EQ(r.utf8(), expected) << bytes.size() << " bytes from " << lowerBound;
                EXPECT_TRUE(r.description.empty());
            }
        }
    }
    EXPECT_EQ(convert(frames[0]).utf8(), "DCV,-1.234E+0\r\n");
}

TEST_F(CallByName, ReportsTheMethodsOwnErrorWithItsText)
{
    const Bytes volts = frameOf("-1.234", {Annunciator::Volt});
    Bytes low = volts;
    low[5] = 0x1F; // a digit byte below what its stage subtracts
    const struct
    {
        const char* what;
        Bytes bytes;
        HRESULT status;
        const char* description;
    } cases[]{
        {"12 bytes", Bytes(volts.begin(), volts.begin() + 12), quorvel::kSubscriptOutOfRange,
         "Subscript out of range"},
        {"no bytes", Bytes{}, quorvel::kSubscriptOutOfRange, "Subscript out of range"},
        {"digit byte too low", low, quorvel::kOverflow, "Overflow"},
    };
    for (const auto& c : cases) {
        const com::CallResult r = convert(c.bytes);
        EXPECT_EQ(r.hr, c.status) << c.what << ": " << com::hexStatus(r.hr);
        EXPECT_EQ(r.invokeStatus, DISP_E_EXCEPTION) << c.what;
        EXPECT_EQ(r.description, c.description) << c.what;
        EXPECT_EQ(r.source, "Quorvel") << c.what;
        EXPECT_TRUE(r.text.empty()) << c.what;
    }
}

TEST_F(CallByName, NamesWhatIsMissingWhenNothingCanBeCalled)
{
    const Bytes volts = frameOf("-1.234", {Annunciator::Volt});

    const com::CallResult noClass =
        com::callByName("Quorvel.FtClass9", quorvel::kMethodName, volts);
    EXPECT_TRUE(FAILED(noClass.hr));
    EXPECT_NE(noClass.description.find("\"Quorvel.FtClass9\""), std::string::npos)
        << noClass.description;
    EXPECT_TRUE(noClass.text.empty());

    const com::CallResult noMethod = com::callByName(quorvel::kProgId, "ConvertTypeD", volts);
    EXPECT_EQ(noMethod.hr, DISP_E_UNKNOWNNAME);
    EXPECT_NE(noMethod.description.find("has no method \"ConvertTypeD\""), std::string::npos)
        << noMethod.description;
}

// The array is the caller's: read, never written, whether the call succeeds or fails, with
// or without a place for the method's error.
TEST_F(CallByName, LeavesTheCallersArrayAsItWas)
{
    IDispatch* raw = nullptr;
    const com::Status created = com::createObject(quorvel::kProgId, &raw);
    ASSERT_TRUE(created.ok()) << created.description;
    const std::unique_ptr<IDispatch, void (*)(IDispatch*)> object(
        raw, [](IDispatch* o) { o->Release(); });

    const Bytes volts = frameOf("-1.234", {Annunciator::Volt});
    for (const Bytes& bytes : {volts, Bytes(volts.begin(), volts.begin() + 12)}) {
        SAFEARRAY* array = com::createByteArray(bytes, 0);
        ASSERT_NE(array, nullptr);
        const com::CallResult full =
            com::invokeWithArray(object.get(), quorvel::kConvertTypeCDispId, array);
        const com::CallResult bare = com::invokeWithArray(
            object.get(), quorvel::kConvertTypeCDispId, array, com::InvokeDetail::statusOnly);
        EXPECT_EQ(bare.hr, full.hr) << "without EXCEPINFO the method's own status comes back";
        ASSERT_NE(array, nullptr);
        void* data = nullptr;
        ASSERT_TRUE(SUCCEEDED(SafeArrayAccessData(array, &data)));
        EXPECT_EQ(Bytes(static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + bytes.size()),
                  bytes);
        SafeArrayUnaccessData(array);
        EXPECT_EQ(array->rgsabound[0].cElements, bytes.size());
        SafeArrayDestroy(array);
    }
}

} // namespace
