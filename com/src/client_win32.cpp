// The shared client over the platform's object model: the thread's apartment, creation by
// CLSIDFromProgID and CoCreateInstance, the system's texts through FormatMessageW.
#include "com/client.h"
#include "platform_text.h"

namespace pelmora::com {
namespace {

std::string wideToUtf8(const wchar_t* text, int length)
{
    if (text == nullptr || length <= 0)
        return {};
    // The first call measures the UTF-8 length and the second converts; a size of 0 yields an
    // empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string classText(REFCLSID classId)
{
    wchar_t text[40] = {};
    // The returned count includes the terminator, hence the minus one; 40 characters hold the 38
    // of a braced GUID plus the terminator, and 0 on failure gives an empty string.
    const int length = StringFromGUID2(classId, text, 40);
    return wideToUtf8(text, length > 0 ? length - 1 : 0);
}

// "what: the system's text", or "what: Unknown error 0x…" when the system has none.
std::string because(const std::string& what, HRESULT hr)
{
    return what + ": " + describeStatus(hr);
}

} // namespace

Apartment::Apartment()
{
    // A failure is kept in status_, which also stops the destructor from calling CoUninitialize.
    if (const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr))
        status_ = {hr, because("this thread cannot enter a single-threaded apartment", hr)};
}

Apartment::~Apartment()
{
    // Every successful CoInitializeEx, S_FALSE included, is matched by one CoUninitialize.
    if (status_.ok())
        CoUninitialize();
}

Status createObject(std::string_view progId, IDispatch** object)
{
    if (object == nullptr)
        return {E_POINTER, "no place for the object"};
    *object = nullptr;

    const detail::OleString name = detail::oleText(progId);
    CLSID classId{};
    HRESULT hr = CLSIDFromProgID(name.c_str(), &classId);
    if (FAILED(hr))
        return {hr, because("no class is registered as \"" + std::string(progId) + "\"", hr)};
    void* instance = nullptr;
    // Only in-process servers are used, and the object is asked for IDispatch directly.
    hr = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &instance);
    if (FAILED(hr) || instance == nullptr) {
        // A success that returns no object is reported as E_POINTER.
        hr = FAILED(hr) ? hr : E_POINTER;
        return {hr, because("the in-process server of class " + classText(classId) + " (\"" +
                                std::string(progId) + "\") created no object",
                            hr)};
    }
    *object = static_cast<IDispatch*>(instance);
    return {};
}

namespace detail {

OleString oleText(std::string_view utf8)
{
    // Empty input returns early rather than passing a zero length to the conversion.
    if (utf8.empty())
        return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    OleString out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
    return out;
}

std::u16string textOf(BSTR text)
{
    // wchar_t is UTF-16 on Windows: the characters carry over one by one.
    const UINT length = SysStringLen(text);
    std::u16string out(length, u'\0');
    for (UINT i = 0; i < length; ++i)
        out[i] = static_cast<char16_t>(text[i]);
    return out;
}

std::string utf8Of(std::u16string_view text)
{
    // Each UTF-16 unit is copied into a wchar_t, which on Windows is also UTF-16.
    const std::wstring wide(text.begin(), text.end());
    return wideToUtf8(wide.data(), static_cast<int>(wide.size()));
}

std::string systemText(HRESULT hr)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // into buffer, hence the cast of &buffer and the LocalFree below; n is 0 when there is no
    // text.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = wideToUtf8(buffer, static_cast<int>(n));
    LocalFree(buffer);
    // Trailing line breaks and blanks are trimmed, so the text can be placed after "what: ".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace detail
} // namespace pelmora::com
