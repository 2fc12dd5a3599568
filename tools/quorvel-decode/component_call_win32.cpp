// Over the platform's object model: CLSIDFromProgID, CoCreateInstance, IDispatch.
#include "component_call.h"
#include "quorvel/component.h"

#include <cstdio>
#include <cstring>

namespace quorvel::cli {
namespace {

// Converts UTF-16 to UTF-8 in two passes: the first asks for the byte count, the second fills a
// string of exactly that size. A null text or a length of zero or less gives an empty string
// without calling the system.
std::string toUtf8(const wchar_t* text, int length)
{
    if (text == nullptr || length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string fromBstr(BSTR text)
{
    // The length comes from SysStringLen rather than from a search for a terminator; a null BSTR
    // reports zero and so gives an empty string.
    return toUtf8(text, static_cast<int>(SysStringLen(text)));
}

// The system's text for a status, without its line end; empty when it has none.
std::string systemText(HRESULT hr)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer itself and returns its
    // length in n. When it has no text, n is 0 and buffer stays null, so toUtf8 returns an empty
    // string.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = toUtf8(buffer, static_cast<int>(n));
    LocalFree(buffer);
    // Trailing CR, LF and blanks are stripped so that the text can sit inside a longer one-line
    // message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string describeStatus(HRESULT hr)
{
    const std::string text = systemText(hr);
    // Falls back on the hex form, for example "Unknown error 0x8007000E", when the system has no
    // text for the status.
    return text.empty() ? "Unknown error " + hexStatus(hr) : text;
}

// "what: the system's text", or just "what" when the system has none.
std::string because(const std::string& what, HRESULT hr)
{
    const std::string text = systemText(hr);
    return text.empty() ? what : what + ": " + text;
}

// Widens byte by byte, treating each char as unsigned, so only ASCII keeps its meaning; no
// code-page conversion is done.
std::wstring widen(const char* ascii)
{
    std::wstring out;
    for (; *ascii != '\0'; ++ascii)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*ascii));
    return out;
}

// The calling thread's single-threaded apartment, entered once and left at the end.
struct Apartment
{
    Apartment() = default;
    // Pairs with a successful CoInitializeEx in prepareThread, which is the only place an
    // Apartment is made. Copying is deleted so that CoUninitialize runs once.
    ~Apartment() { CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

class Object
{
public:
    Object() = default;
    ~Object()
    {
        // Holds one reference to the created object and releases it when the function that created
        // it returns.
        if (dispatch != nullptr)
            dispatch->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    IDispatch* dispatch = nullptr;
};

CallOutcome create(Object& object)
{
    // Resolves the program identifier to a class id first, so a missing registration gets its own
    // message, apart from a failure to create the object.
    const std::wstring progId = widen(kProgId);
    CLSID classId{};
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &classId);
    if (FAILED(hr))
        return {hr, {}, because("no class is registered as " + std::string(kProgId), hr)};
    // Asks an in-process server directly for IDispatch. On success, object owns the reference.
    hr = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object.dispatch));
    if (FAILED(hr))
        return {hr, {}, describeStatus(hr)};
    // Success is an outcome with default values; callers test it with FAILED on hr.
    return {};
}

} // namespace

std::shared_ptr<void> prepareThread(CallOutcome& failure)
{
    // Returns an owner that keeps the apartment alive. A null pointer, with failure filled in,
    // means no call can be made on this thread.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        failure = {hr, {}, because("no apartment for this thread", hr)};
        return {};
    }
    return std::make_shared<Apartment>();
}

CallOutcome createAndRelease()
{
    Object object;
    // The object is released on return, so only the creation status is left.
    return create(object);
}

CallOutcome callConvertTypeC(const std::vector<std::uint8_t>& bytes, std::int32_t lowerBound)
{
    Object object;
    if (CallOutcome created = create(object); FAILED(created.hr))
        return created;

    std::wstring name = widen(kMethodName);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    // Resolves the method name to a dispatch id on every call; on failure the message names both
    // the identifier and the method.
    HRESULT hr = object.dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return {
            hr,
            {},
            because("\"" + std::string(kProgId) + "\" has no method \"" + kMethodName + "\"", hr)};

    // The array gets the caller's lower bound: lowerBound 1 with 14 bytes gives indexes 1 to 14.
    // Empty input still makes a zero-length array.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    if (array == nullptr)
        return {E_OUTOFMEMORY, {}, describeStatus(E_OUTOFMEMORY)};
    // Nothing is copied for an empty vector. If access fails, the array is passed with its initial
    // content.
    if (!bytes.empty()) {
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
            std::memcpy(data, bytes.data(), bytes.size());
            SafeArrayUnaccessData(array);
        }
    }

    VARIANT argument;
    VariantInit(&argument);
    // The array is passed by reference, so the callee may change or replace it. That is why the
    // variable array itself is destroyed afterwards.
    argument.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    argument.pparray = &array;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO exception{};
    UINT argError = 0;
    hr = object.dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                 &value, &exception, &argError);
    CallOutcome outcome{hr, {}, {}};
    // For DISP_E_EXCEPTION the status comes from the exception. scode is used when it is set;
    // otherwise wCode is placed in the 0x800A0000 range, so wCode 9 gives 0x800A0009. When both
    // are zero the status stays DISP_E_EXCEPTION.
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn != nullptr)
            exception.pfnDeferredFillIn(&exception);
        if (exception.scode != 0)
            outcome.hr = exception.scode;
        else if (exception.wCode != 0)
            outcome.hr = static_cast<HRESULT>(0x800A0000u | exception.wCode);
        outcome.description = fromBstr(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    } else if (SUCCEEDED(hr) && value.vt != VT_BSTR) {
        outcome.hr = DISP_E_TYPEMISMATCH;
        outcome.description = "\"" + std::string(kMethodName) + "\" returned no text";
    } else if (SUCCEEDED(hr)) {
        outcome.text = fromBstr(value.bstrVal);
    }
    // Any failure that still has no description gets the system text, or the "Unknown error" form.
    if (FAILED(outcome.hr) && outcome.description.empty())
        outcome.description = describeStatus(outcome.hr);
    // Frees a returned BSTR once its text has been copied into outcome.
    VariantClear(&value);
    // The array went in and out: destroy whatever the callee left there.
    SafeArrayDestroy(array);
    return outcome;
}

std::string hexStatus(HRESULT hr)
{
    char text[16];
    // Prints 0x followed by eight uppercase hex digits, for example 0x8007000E for E_OUTOFMEMORY.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

} // namespace quorvel::cli
