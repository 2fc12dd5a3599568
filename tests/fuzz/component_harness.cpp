/*
 * Fuzzes the decoder component by turning each input into one array call, decoding it directly as
 * the reference, and requiring three COM routes to agree with that reference. The direct result is
 * checked first for what any ReadingText reader relies on. Its text and error then fix the
 * expected BSTR, HRESULT and description. A fresh object made from the registered identifier is
 * called by name. The long-lived object made in the constructor is called by name and through
 * vtable slot 7, using an array the harness owns, whose header and bytes must come back untouched.
 */
#include "component_harness.h"

#include "com/client.h"
#include "com/creation.h"
#include "fuzz_check.h"
#include "quorvel/decode.h"
#include "quorvel_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::fuzz {
namespace {

struct ArrayCall
{
    bool hasArray = true;
    std::int32_t lowerBound = 0;
    std::span<const std::uint8_t> elements;
};

// The first byte selects the array. 0x7F means no array, 0x80 reads up to four following bytes
// little-endian as the lower bound, and any other byte is itself a signed bound; the rest are the
// elements. So {0x80, 0x01} gives bound 1 with no elements, and {0xFF, 0x10} gives bound -1 with
// one element. Empty input gives an empty array with bound 0.
ArrayCall parse(std::span<const std::uint8_t> input)
{
    ArrayCall call;
    if (input.empty())
        return call;
    const std::uint8_t selector = input.front();
    input = input.subspan(1);
    if (selector == 0x7F) {
        call.hasArray = false;
    } else if (selector == 0x80) {
        std::uint32_t bound = 0;
        // With fewer than four bytes left, the high bytes of the bound stay zero.
        const std::size_t n = std::min<std::size_t>(4, input.size());
        for (std::size_t i = 0; i < n; ++i)
            bound |= static_cast<std::uint32_t>(input[i]) << (8 * i);
        call.lowerBound = static_cast<std::int32_t>(bound);
        input = input.subspan(n);
    } else {
        call.lowerBound = static_cast<std::int8_t>(selector);
    }
    call.elements = input;
    return call;
}

std::u16string widened(std::string_view ascii)
{
    // Each char becomes one UTF-16 unit, which matches a BSTR only for ASCII text.
    return {ascii.begin(), ascii.end()};
}

HRESULT statusOf(quorvel::DecodeError error)
{
    // Every error other than Overflow maps to the subscript status; the result is checked only
    // when the decode failed.
    return error == quorvel::DecodeError::Overflow ? quorvel::kOverflow
                                                   : quorvel::kSubscriptOutOfRange;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// What a reader of the ReadingText relies on, whatever frame produced it.
void checkReadingText(const quorvel::Decoded& d)
{
    const std::string& text = d.readingText;
    FUZZ_CHECK(endsWith(text, "\r\n"));
    // Only printable ASCII may come before the final CR LF.
    const std::string_view body = std::string_view(text).substr(0, text.size() - 2);
    FUZZ_CHECK(std::all_of(body.begin(), body.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    }));
    // An empty body is what a display that nothing recognises produces.
    if (body.empty())
        return;
    // Signed functions end the prefix at the comma because the next character is the sign;
    // unsigned ones include the space.
    static constexpr std::array<std::string_view, 14> kPrefixes = {
        "DCV,",  "ACV, ", "OHM, ", "DIO,", "BUZ, ", "CAP, ", "%dt, ",
        "FRQ, ", "DCA,",  "ACA, ", "DmA,", "AmA, ", "DuA,",  "AuA, "};
    static constexpr std::array<std::string_view, 9> kExponents = {
        "E-1", "E+0", "E+1", "E+2", "E+3", "E+4", "E+5", "E+6", "E+7"};
    FUZZ_CHECK(std::any_of(kPrefixes.begin(), kPrefixes.end(),
                           [body](std::string_view p) { return body.starts_with(p); }));
    FUZZ_CHECK(std::any_of(kExponents.begin(), kExponents.end(),
                           [body](std::string_view e) { return endsWith(body, e); }));
    // Every template takes its characters from the first six of the DisplayText.
    if (d.displayText.size() >= 6)
        FUZZ_CHECK(body.size() == 13);
}

// Everything of a caller's array that the method must leave as it found it.
struct ArraySnapshot
{
    // Copies the header and the element bytes at construction, so a later comparison catches any
    // write made by the call; only the first dimension is recorded.
    explicit ArraySnapshot(const SAFEARRAY* a)
        : array(a), header(*a),
          bytes(static_cast<const std::uint8_t*>(a->pvData),
                static_cast<const std::uint8_t*>(a->pvData) + a->rgsabound[0].cElements)
    {}

    // Requires the same pointer, the same header fields including lock count and data pointer, and
    // the same bytes. An empty array skips the memcmp because its data pointer need not point
    // anywhere.
    bool unchangedIn(const SAFEARRAY* now) const
    {
        return now == array && now->cDims == header.cDims && now->fFeatures == header.fFeatures &&
               now->cbElements == header.cbElements && now->cLocks == header.cLocks &&
               now->pvData == header.pvData &&
               now->rgsabound[0].cElements == header.rgsabound[0].cElements &&
               now->rgsabound[0].lLbound == header.rgsabound[0].lLbound &&
               (bytes.empty() || std::memcmp(now->pvData, bytes.data(), bytes.size()) == 0);
    }

    const SAFEARRAY* array;
    SAFEARRAY header;
    std::vector<std::uint8_t> bytes;
};

} // namespace

ComponentHarness::ComponentHarness()
{
    // One object serves every run of this harness.
    FUZZ_CHECK(com::createObject(quorvel::kProgId, &object_).ok());
}

ComponentHarness::~ComponentHarness()
{
    // Creation may have failed, which leaves object_ null.
    if (object_ != nullptr)
        object_->Release();
}

void ComponentHarness::run(std::span<const std::uint8_t> input)
{
    const ArrayCall call = parse(input);

    // With no array, the decoder sees a null pointer of length zero, just as the component sees a
    // null SAFEARRAY.
    const quorvel::Decoded direct =
        quorvel::decodeFrame({call.hasArray ? call.elements.data() : nullptr,
                              call.hasArray ? call.elements.size() : 0, call.lowerBound});
    if (direct.error == quorvel::DecodeError::None)
        checkReadingText(direct);
    else
        FUZZ_CHECK(direct.readingText.empty());
    const bool ok = direct.error == quorvel::DecodeError::None;
    const std::u16string expected = widened(direct.readingText);
    const HRESULT failure = statusOf(direct.error);
    const std::u16string failureText =
        failure == quorvel::kOverflow ? u"Overflow" : u"Subscript out of range";

    // The program's way: a fresh object by the registered identifier, a call by name.
    if (call.hasArray) {
        const com::CallResult r =
            com::callByName(quorvel::kProgId, quorvel::kMethodName, call.elements, call.lowerBound);
        FUZZ_CHECK(r.ok() == ok);
        FUZZ_CHECK(r.text == expected);
        if (!ok) {
            FUZZ_CHECK(r.hr == failure);
            FUZZ_CHECK(com::fromUtf8(r.description) == failureText);
        }
    }

    // By name and through slot 7 on the long-lived object, with an array the harness owns.
    std::vector<std::uint8_t> elements(call.elements.begin(), call.elements.end());
    // Built from a copy of the elements, so the calls work on an array owned here rather than on
    // the fuzzer's input buffer.
    quorvel::test::ByteArray owned(elements, call.lowerBound);
    SAFEARRAY* none = nullptr;
    // Without an array, the calls get a pointer to a null SAFEARRAY*, which they must leave null.
    SAFEARRAY** argument = call.hasArray ? owned.address() : &none;
    const std::optional<ArraySnapshot> before =
        call.hasArray ? std::optional<ArraySnapshot>(owned.get()) : std::nullopt;

    const quorvel::test::Reply byName = quorvel::test::invokeWithArray(object_, argument);
    // Through dispatch, a failure returns DISP_E_EXCEPTION, with the decoder's status and
    // description in the exception info and no result.
    if (ok) {
        FUZZ_CHECK(byName.hr == S_OK);
        FUZZ_CHECK(byName.resultType == VT_BSTR);
    } else {
        FUZZ_CHECK(byName.hr == DISP_E_EXCEPTION);
        FUZZ_CHECK(byName.scode == failure);
        FUZZ_CHECK(byName.description == failureText);
        FUZZ_CHECK(byName.resultType == VT_EMPTY);
    }
    // expected is empty on failure, so no text may be returned then.
    FUZZ_CHECK(byName.text == expected);
    FUZZ_CHECK(call.hasArray ? before->unchangedIn(*argument) : *argument == nullptr);

    const quorvel::test::Reply bySlot = quorvel::test::callSlot7(object_, argument);
    // Through the slot, the decoder's status is returned as the HRESULT itself.
    FUZZ_CHECK(bySlot.hr == (ok ? S_OK : failure));
    FUZZ_CHECK(bySlot.text == expected);
    FUZZ_CHECK(bySlot.resultType == (ok ? VT_BSTR : VT_EMPTY));
    FUZZ_CHECK(call.hasArray ? before->unchangedIn(*argument) : *argument == nullptr);
}

} // namespace pelmora::fuzz
