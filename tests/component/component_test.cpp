// FtClass1 as callers see it: through the table of operations and by name, with the library
// loaded from the build tree.
#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"
#include "quorvel_library.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace quorvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kVolts = {0x10, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F,
                      0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0}; // DCV -1.234

// Copies each char into one char16_t, so it reproduces ASCII text exactly; the tests use it to
// compare narrow names and decodeFrame output with the object's UTF-16 strings.
std::u16string widen(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Lights each listed annunciator on a FrameBuilder holding `display`, then copies the finished
// frame into a Bytes vector that outlives the builder.
Bytes frameOf(std::string_view display, std::initializer_list<Annunciator> lit)
{
    FrameBuilder b;
    b.display(display);
    for (Annunciator a : lit)
        b.on(a);
    return {b.frame().begin(), b.frame().end()};
}

// Releases an interface pointer at the end of a test.
struct Held
{
    // Must not be null, since the destructor calls Release without a check; Held takes over the
    // reference returned by create(), so the test must not release it again.
    IUnknown* p;
    ~Held() { p->Release(); }
};

// Each test gets a fresh LoadedQuorvel, which opens the library in its constructor and closes it
// in its destructor; Held locals in the test body are destroyed first, so objects are released
// before the library closes.
class Component : public ::testing::Test
{
protected:
    LoadedQuorvel quorvel;
};

TEST_F(Component, LateBoundCallEqualsTheCallThroughSlotSeven)
{
    IDispatch* object = quorvel.create();
    Held hold{object};

    // The three spellings differ only in case, and each must map to the same DISPID, so name
    // lookup ignores case.
    for (const char* name : {"ConvertTypeC", "convertTypeC", "CONVERTTYPEC"}) {
        std::u16string wide = widen(name);
        LPOLESTR names[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, 0x60030000) << name;
    }

    // The dual interface is the same object as its IDispatch.
    void* dual = nullptr;
    // The dual interface must come back as the very pointer already held as IDispatch; callSlot7
    // and callSlot8 rely on this when they read the IDispatch pointer's table.
    ASSERT_EQ(object->QueryInterface(kInterfaceId, &dual), S_OK);
    EXPECT_EQ(dual, static_cast<void*>(object));
    // QueryInterface added a reference; giving it back here leaves only Held's reference.
    static_cast<_FtClass1*>(dual)->Release();

    using A = Annunciator;
    // The expected text comes from decodeFrame rather than from literals, so the check is that the
    // component agrees with the library decoder on each frame.
    const std::vector<Bytes> frames = {
        kVolts,
        frameOf(" 12.34", {A::Ohm, A::Kilo}),
        frameOf("-0.056", {A::Ampere, A::Milli}),
        frameOf(" 4.0L0", {A::Volt}),
        frameOf("     ", {}), // nothing recognisable: the line end alone
    };
    for (const Bytes& f : frames) {
        const std::u16string expected = widen(decodeFrame({f.data(), f.size(), 0}).readingText);
        // Both calls get the same array, so the by-name call must leave it intact for the slot
        // call that follows.
        ByteArray array(f);
        const Reply byName = invokeWithArray(object, array.address());
        const Reply bySlot = callSlot7(object, array.address());
        // Only the by-name reply carries a real VARIANT type; callSlot7 derives its resultType
        // from whether a BSTR came back.
        EXPECT_EQ(byName.hr, S_OK);
        EXPECT_EQ(byName.resultType, VT_BSTR);
        EXPECT_EQ(byName.text, expected);
        EXPECT_EQ(bySlot.hr, S_OK);
        EXPECT_EQ(bySlot.text, expected);
    }
    ByteArray volts(kVolts);
    // One fixed literal, so a change in decodeFrame that moved both sides of the earlier
    // comparison together is still caught.
    EXPECT_EQ(invokeWithArray(object, volts.address()).text, u"DCV,-1.234E+0\r\n");
}

TEST_F(Component, DigitOperationInSlotEightKnowsExactlyTheTwentyDigitShapes)
{
    IDispatch* object = quorvel.create();
    Held hold{object};

    struct Case
    {
        BYTE first;
        BYTE second;
        std::u16string text;
    };
    // In each pair of neighbours the second first byte is the first plus 0x08, and its text gains
    // a leading point, for example 0x47 gives "0" and 0x4F gives ".0".
    const std::vector<Case> cases = {
        {0x47, 0x5D, u"0"}, {0x4F, 0x5D, u".0"}, {0x40, 0x55, u"1"},  {0x48, 0x55, u".1"},
        {0x41, 0x55, u"7"}, {0x49, 0x55, u".7"}, {0x43, 0x5F, u"9"},  {0x4B, 0x5F, u".9"},
        {0x46, 0x58, u""},  // L, the over-range letter, is no digit here
        {0x40, 0x50, u""},  // blank
        {0x67, 0x7D, u""},  // a 0 still carrying digit 3's position in its high nibbles
        {0x07, 0x0D, u""},  // the same 0 without them
    };
    for (const Case& c : cases) {
        const Reply r = callSlot8(object, c.first, c.second);
        EXPECT_EQ(r.hr, S_OK);
        // Non-digits still return S_OK and a non-null, empty BSTR, because callSlot8 reports
        // VT_BSTR only when a string came back.
        EXPECT_EQ(r.resultType, VT_BSTR);
        EXPECT_EQ(r.text, c.text) << std::hex << int{c.first} << ' ' << int{c.second};
    }

    // Over every pair of bytes: ten shapes, each with and without its point, and nothing else.
    int digits = 0;
    // All 256 × 256 = 65,536 byte pairs are tried, and every nonempty reply is counted, so any
    // extra pair decoding as a digit raises the count above 20.
    for (int first = 0; first <= 0xFF; ++first) {
        for (int second = 0; second <= 0xFF; ++second) {
            if (!callSlot8(object, static_cast<BYTE>(first), static_cast<BYTE>(second)).text.empty())
                ++digits;
        }
    }
    EXPECT_EQ(digits, 20);

    // It is the class's own: no name reaches it.
    std::u16string name = u"DecodeDigit";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    // This checks only the one likely name; the slot is still reachable through the table, as
    // callSlot8 shows.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
}

TEST_F(Component, ArraysOfEveryShapeLeaveTheCallersArrayAsItWas)
{
    Bytes overflow = kVolts;
    // Only this byte differs from kVolts, so the Overflow status can come from nowhere else.
    overflow[5] = 0x1F; // byte 6 below 0x20

    struct Case
    {
        const char* name;
        Bytes bytes;
        LONG lowerBound;
        HRESULT status;
        std::u16string text;
    };
    // Thirteen elements at subscripts 0 to 12 succeed, but thirteen at 1 to 13 fail while fourteen
    // at 1 to 14 succeed, so what counts is which subscripts exist, not the element count alone.
    // Near the limits the arithmetic runs out: LONG max − 5 with 14 elements would put the last
    // subscript at max + 8.
    const std::vector<Case> cases = {
        {"14 elements", kVolts, 0, S_OK, u"DCV,-1.234E+0\r\n"},
        {"13 elements", Bytes(kVolts.begin(), kVolts.end() - 1), 0, S_OK, u"DCV,-1.234E+0\r\n"},
        {"12 elements", Bytes(kVolts.begin(), kVolts.end() - 2), 0, kSubscriptOutOfRange, u""},
        {"no elements", Bytes{}, 0, kSubscriptOutOfRange, u""},
        // Read one byte off: bytes lined up again, but byte 1 sits at the missing element 0.
        {"lower bound 1, shifted", Bytes(kVolts.begin() + 1, kVolts.end()), 1, kSubscriptOutOfRange,
         u""},
        {"lower bound 1, whole frame", kVolts, 1, S_OK, u"\r\n"},
        {"overflow", overflow, 0, kOverflow, u""},
        // Bounds at the ends of the range: an empty array there has no upper bound a LONG
        // holds, and none of these has the elements a stage reads.
        {"no elements at the lowest bound", Bytes{}, std::numeric_limits<LONG>::min(),
         kSubscriptOutOfRange, u""},
        {"frame at the lowest bound", kVolts, std::numeric_limits<LONG>::min(),
         kSubscriptOutOfRange, u""},
        {"frame past the highest bound", kVolts, std::numeric_limits<LONG>::max() - 5,
         kSubscriptOutOfRange, u""},
    };

    IDispatch* object = quorvel.create();
    Held hold{object};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray array(c.bytes, c.lowerBound);
        // Kept so the later comparison proves that neither call replaced or freed the caller's
        // array through the SAFEARRAY** it was given.
        SAFEARRAY* const before = array.get();

        const Reply byName = invokeWithArray(object, array.address());
        if (c.status == S_OK) {
            EXPECT_EQ(byName.hr, S_OK);
            EXPECT_EQ(byName.text, c.text);
        } else {
            // By name, a method failure arrives as DISP_E_EXCEPTION, with the method's own status
            // in EXCEPINFO.scode and its text in the description.
            EXPECT_EQ(byName.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(byName.scode, c.status);
            EXPECT_EQ(byName.description,
                      c.status == kOverflow ? u"Overflow" : u"Subscript out of range");
            EXPECT_EQ(byName.resultType, VT_EMPTY);
        }
        const Reply bySlot = callSlot7(object, array.address());
        // The slot call returns the method's status directly, and on failure no BSTR comes back,
        // hence VT_EMPTY.
        EXPECT_EQ(bySlot.hr, c.status);
        EXPECT_EQ(bySlot.text, c.text);
        EXPECT_EQ(bySlot.resultType, c.status == S_OK ? VT_BSTR : VT_EMPTY);

        // Same array, same bounds, same bytes, no hold left on it.
        EXPECT_EQ(array.get(), before);
        // A nonzero count would mean a lock taken during the call was not released, including on
        // the failing paths.
        EXPECT_EQ(array.get()->cLocks, 0u);
        EXPECT_EQ(array.get()->rgsabound[0].lLbound, c.lowerBound);
        EXPECT_EQ(array.get()->rgsabound[0].cElements, c.bytes.size());
        EXPECT_EQ(array.bytes(), c.bytes);
    }

    // No array at all, and an array of two dimensions: the subscript error too.
    SAFEARRAY* none = nullptr;
    // A reference to a null array must give the subscript error on both paths, not a crash or a
    // pointer error.
    EXPECT_EQ(callSlot7(object, &none).hr, kSubscriptOutOfRange);
    EXPECT_EQ(invokeWithArray(object, &none).scode, kSubscriptOutOfRange);
    struct
    {
        SAFEARRAY head;
        SAFEARRAYBOUND second;
    } square{};
    Bytes cells(kVolts.size() * 2, 0);
    // A two-dimensional descriptor built by hand: two dimensions, one-byte elements, no locks, 28
    // cells of data, and bounds of 14 and 2; it relies on `second` following `head` in memory so
    // that it serves as rgsabound[1].
    square.head = {2, FADF_STATIC, 1, 0, cells.data(), {{14, 0}}};
    square.second = {2, 0};
    SAFEARRAY* squarePointer = &square.head;
    EXPECT_EQ(callSlot7(object, &squarePointer).hr, kSubscriptOutOfRange);
    // The rejected array must also be left unlocked.
    EXPECT_EQ(square.head.cLocks, 0u);

    // Without an EXCEPINFO to carry it, Invoke returns the error's own status.
    ByteArray shortArray(Bytes(5, 0x10));
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    argument.pparray = shortArray.address();
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // Null EXCEPINFO and argErr pointers; the five-byte array is too short, so Invoke has nowhere
    // to put the exception and returns the subscript status itself.
    EXPECT_EQ(object->Invoke(kConvertTypeCDispId, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                             nullptr, nullptr),
              kSubscriptOutOfRange);

    // The object stays usable after every failure.
    ByteArray volts(kVolts);
    // A fresh, valid array still converts, so none of the failures above left state behind in the
    // object.
    EXPECT_EQ(invokeWithArray(object, volts.address()).text, u"DCV,-1.234E+0\r\n");
}

TEST_F(Component, TwoObjectsEachReturnTheirOwnFrame)
{
    IDispatch* first = quorvel.create();
    IDispatch* second = quorvel.create();
    Held holdFirst{first}, holdSecond{second};
    // Two CreateInstance calls must yield two distinct objects.
    EXPECT_NE(first, second);

    ByteArray volts(kVolts);
    ByteArray ohms(frameOf(" 12.34", {Annunciator::Ohm, Annunciator::Kilo}));
    const std::u16string a1 = invokeWithArray(first, volts.address()).text;
    const std::u16string b1 = invokeWithArray(second, ohms.address()).text;
    // Asked again after the other object's call, the first object repeats its own text, so nothing
    // from one object leaks into the other.
    const std::u16string a2 = invokeWithArray(first, volts.address()).text;
    EXPECT_EQ(a1, u"DCV,-1.234E+0\r\n");
    // 12.34 with the kilo annunciator is 12,340, written as 1.234E+4.
    EXPECT_EQ(b1, u"OHM, 1.234E+4\r\n");
    EXPECT_EQ(a2, a1);
}

TEST_F(Component, UnloadsOnlyWhenNoObjectFactoryOrLockIsLeft)
{
    // No factory, object or lock exists yet, so unloading is allowed.
    EXPECT_EQ(quorvel.canUnloadNow(), S_OK);

    IClassFactory* factory = quorvel.factory();
    EXPECT_EQ(quorvel.canUnloadNow(), S_FALSE); // the factory is held

    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &object), S_OK);
    // Releasing the factory still leaves unloading refused, because the object it created keeps
    // the library in use.
    factory->Release();
    EXPECT_EQ(quorvel.canUnloadNow(), S_FALSE); // an object is alive

    auto* dispatch = static_cast<IDispatch*>(object);
    // AddRef returning 2 shows that the new object held exactly one reference once the factory was
    // released.
    EXPECT_EQ(dispatch->AddRef(), 2u);
    EXPECT_EQ(dispatch->Release(), 1u);
    ByteArray volts(kVolts);
    invokeWithArray(dispatch, volts.address()); // the call's own reference is given back
    // Reaching zero here proves the Invoke in between left no extra reference.
    EXPECT_EQ(dispatch->Release(), 0u);
    EXPECT_EQ(quorvel.canUnloadNow(), S_OK);

    factory = quorvel.factory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(quorvel.canUnloadNow(), S_FALSE); // locked
    factory = quorvel.factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // The lock count is already back to zero, so a further unlock is refused rather than taking
    // the count below zero.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED); // nothing left to unlock
    factory->Release();
    EXPECT_EQ(quorvel.canUnloadNow(), S_OK);
}

TEST_F(Component, FactoryRefusesAggregationAndForeignIdentifiers)
{
    IClassFactory* factory = quorvel.factory();
    // Preset to a non-null value so the checks below prove that a refusal clears the out pointer.
    void* object = &object;
    // The factory itself serves as a non-null outer object; any non-null outer is refused.
    IUnknown* outer = factory; // any controlling unknown
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    object = &object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    factory->Release();
    // The object briefly made for the refused interface request left nothing alive.
    EXPECT_EQ(quorvel.canUnloadNow(), S_OK); // the refused object is gone again

    EXPECT_EQ(quorvel.getClassObject(kInterfaceId, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(quorvel.getClassObject(kClassId, IID_IDispatch, &object), E_NOINTERFACE);
    // The class object hands out only IClassFactory, and a null out pointer is rejected before
    // anything else.
    EXPECT_EQ(quorvel.getClassObject(kClassId, IID_IClassFactory, nullptr), E_POINTER);

    IDispatch* dispatch = quorvel.create();
    object = &object;
    EXPECT_EQ(dispatch->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Released by hand, not through Held, so unloading can be checked before the test ends.
    dispatch->Release();
    EXPECT_EQ(quorvel.canUnloadNow(), S_OK);
}

TEST_F(Component, BadCallsGetTheStandardStatuses)
{
    IDispatch* object = quorvel.create();
    Held hold{object};

    {
        std::u16string unknown = u"Convert", method = u"ConvertTypeC", param = u"ByteBuffer";
        LPOLESTR names[] = {unknown.data()};
        DISPID ids[2] = {0, 0};
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[0], DISPID_UNKNOWN);
        // With a method name and a parameter name, the method still resolves, but the named
        // parameter is refused, so the whole call fails while ids[0] is filled and ids[1] is set
        // to DISPID_UNKNOWN.
        LPOLESTR withNamedArgument[] = {method.data(), param.data()};
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, withNamedArgument, 2, 0, ids),
                  DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[0], kConvertTypeCDispId);
        EXPECT_EQ(ids[1], DISPID_UNKNOWN);
        // Any riid other than IID_NULL is refused.
        EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, withNamedArgument, 1, 0, ids),
                  DISP_E_UNKNOWNINTERFACE);
        // Preset to 7 to show that the call overwrites it; with no type information, even index 0
        // is a bad index.
        UINT count = 7;
        EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 0u);
        ITypeInfo* info = nullptr;
        EXPECT_EQ(object->GetTypeInfo(0, 0, &info), DISP_E_BADINDEX);
    }

    ByteArray volts(kVolts);
    VARIANT good;
    VariantInit(&good);
    good.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    good.pparray = volts.address();
    VARIANT byValue;
    VariantInit(&byValue);
    byValue.vt = VT_ARRAY | VT_UI1;
    byValue.parray = volts.get();
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    VARIANT longs;
    VariantInit(&longs);
    // Points at the same byte array as `good` and differs only in vt, so the mismatch comes from
    // the type check alone.
    longs.vt = VT_ARRAY | VT_I4 | VT_BYREF;
    longs.pparray = volts.address();
    // Shallow copies; both refer to `volts`.
    VARIANT two[2] = {good, good};
    DISPID named = 0;

    struct Case
    {
        const char* name;
        DISPPARAMS params;
        DISPID id;
        WORD flags;
        const IID* riid;
        HRESULT status;
    };
    const std::vector<Case> cases = {
        {"no argument",
         {nullptr, nullptr, 0, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_BADPARAMCOUNT},
        {"two arguments",
         {two, nullptr, 2, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_BADPARAMCOUNT},
        {"named argument",
         {&good, &named, 1, 1},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_NONAMEDARGS},
        {"array by value",
         {&byValue, nullptr, 1, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_TYPEMISMATCH},
        {"string",
         {&text, nullptr, 1, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_TYPEMISMATCH},
        {"array of longs",
         {&longs, nullptr, 1, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_TYPEMISMATCH},
        {"unknown member",
         {&good, nullptr, 1, 0},
         1,
         DISPATCH_METHOD,
         &IID_NULL,
         DISP_E_MEMBERNOTFOUND},
        {"read as a property",
         {&good, nullptr, 1, 0},
         kConvertTypeCDispId,
         DISPATCH_PROPERTYGET,
         &IID_NULL,
         DISP_E_MEMBERNOTFOUND},
        {"interface identifier",
         {&good, nullptr, 1, 0},
         kConvertTypeCDispId,
         DISPATCH_METHOD,
         &IID_IDispatch,
         DISP_E_UNKNOWNINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because invoke takes a non-const DISPPARAMS reference.
        DISPPARAMS params = c.params;
        const Reply r = invoke(object, params, c.id, c.flags, *c.riid);
        EXPECT_EQ(r.hr, c.status);
        // No failing case produces a result value.
        EXPECT_EQ(r.resultType, VT_EMPTY);
        if (c.status == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(r.argError, 0u); // the offending argument
        }
    }
    // A late-bound caller may also ask for a method or property get at once.
    DISPPARAMS params{&good, nullptr, 1, 0};
    const Reply both =
        invoke(object, params, kConvertTypeCDispId, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    EXPECT_EQ(both.text, u"DCV,-1.234E+0\r\n");
    // The combined call also leaves the caller's bytes unchanged.
    EXPECT_EQ(volts.bytes(), kVolts);
}

} // namespace
} // namespace quorvel::test
