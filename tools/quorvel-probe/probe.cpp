/*
 * Reports what a component DLL contains and how it behaves when called. describeComponent first
 * maps the file as data only and prints its type library, two resources and its version
 * information; none of the DLL's code runs at this stage. It then loads the DLL normally.
 * describeCalls takes a class factory straight from DllGetClassObject, creates objects and
 * resolves method names. It calls ConvertTypeC both through the interface method and through
 * Invoke on several inputs, and records whether the array changes and what DllCanUnloadNow
 * answers. The exit code ORs the results of the sections.
 */
#include "probe.h"

#include "com/client.h"
#include "quorvel/component.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::probe {
namespace {

// Keeps ASCII only: each wide character at or above 0x80 becomes '?', and a null character ends
// the text early even within length.
std::string narrow(const wchar_t* text, std::size_t length)
{
    std::string out;
    for (std::size_t i = 0; i < length && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// A null pointer gives an empty string; otherwise the length comes from wcslen.
std::string narrow(const wchar_t* text)
{
    return text == nullptr ? std::string() : narrow(text, wcslen(text));
}

// The BSTR's length prefix bounds the copy, though narrow still stops at an embedded null
// character.
std::string fromBstr(BSTR text)
{
    return text == nullptr ? std::string() : narrow(text, SysStringLen(text));
}

// digits is the minimum width, padded with zeros: hex(0x1F, 4) is "0x001F". Longer values are not
// cut.
std::string hex(unsigned long value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

std::string guidText(REFGUID guid)
{
    // 40 wide characters hold the 38-character braced form plus its terminator. The buffer is
    // zero-filled, so a failed conversion narrows to an empty string.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return narrow(text);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

const char* syskindName(SYSKIND kind)
{
    switch (kind) {
    case SYS_WIN16:
        return "win16";
    case SYS_WIN32:
        return "win32";
    case SYS_MAC:
        return "mac";
    case SYS_WIN64:
        return "win64";
    }
    // Values outside the listed kinds print as "?".
    return "?";
}

const char* typekindName(TYPEKIND kind)
{
    switch (kind) {
    case TKIND_ENUM:
        return "enum";
    case TKIND_RECORD:
        return "record";
    case TKIND_MODULE:
        return "module";
    case TKIND_INTERFACE:
        return "interface";
    case TKIND_DISPATCH:
        return "dispatch";
    case TKIND_COCLASS:
        return "coclass";
    case TKIND_ALIAS:
        return "alias";
    case TKIND_UNION:
        return "union";
    case TKIND_MAX:
        break;
    }
    return "?";
}

// Names each known bit in the order of the list and clears it; any bits left over are added as one
// hex value. For example, in and out plus 0x100 give "in out 0x0100", and no bits at all give
// "none".
std::string flagNames(unsigned flags, const std::vector<std::pair<unsigned, const char*>>& names)
{
    std::string out;
    for (const auto& [bit, name] : names) {
        if ((flags & bit) != 0) {
            out += out.empty() ? "" : " ";
            out += name;
            flags &= ~bit;
        }
    }
    if (flags != 0)
        out += (out.empty() ? "" : " ") + hex(flags, 4);
    return out.empty() ? "none" : out;
}

std::string typeFlags(unsigned flags)
{
    return flagNames(flags, {{TYPEFLAG_FAPPOBJECT, "appobject"},
                             {TYPEFLAG_FCANCREATE, "cancreate"},
                             {TYPEFLAG_FLICENSED, "licensed"},
                             {TYPEFLAG_FPREDECLID, "predeclid"},
                             {TYPEFLAG_FHIDDEN, "hidden"},
                             {TYPEFLAG_FCONTROL, "control"},
                             {TYPEFLAG_FDUAL, "dual"},
                             {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"},
                             {TYPEFLAG_FOLEAUTOMATION, "oleautomation"},
                             {TYPEFLAG_FRESTRICTED, "restricted"},
                             {TYPEFLAG_FAGGREGATABLE, "aggregatable"},
                             {TYPEFLAG_FREPLACEABLE, "replaceable"},
                             {TYPEFLAG_FDISPATCHABLE, "dispatchable"},
                             {TYPEFLAG_FREVERSEBIND, "reversebind"},
                             {TYPEFLAG_FPROXY, "proxy"}});
}

std::string paramFlags(unsigned flags)
{
    return flagNames(flags, {{PARAMFLAG_FIN, "in"},
                             {PARAMFLAG_FOUT, "out"},
                             {PARAMFLAG_FLCID, "lcid"},
                             {PARAMFLAG_FRETVAL, "retval"},
                             {PARAMFLAG_FOPT, "optional"},
                             {PARAMFLAG_FHASDEFAULT, "default"}});
}

// Recurses through pointer and array wrappers, so a pointer to a SAFEARRAY of VT_UI1 prints
// "SAFEARRAY(unsigned char)*". Any other type shows as its VT number.
std::string typeText(const TYPEDESC& type)
{
    switch (type.vt) {
    case VT_PTR:
        return typeText(*type.lptdesc) + "*";
    case VT_SAFEARRAY:
        return "SAFEARRAY(" + typeText(*type.lptdesc) + ")";
    case VT_UI1:
        return "unsigned char";
    case VT_BSTR:
        return "BSTR";
    case VT_HRESULT:
        return "HRESULT";
    case VT_VOID:
        return "void";
    default:
        return "vt " + std::to_string(type.vt);
    }
}

const char* invokeKindName(INVOKEKIND kind)
{
    switch (kind) {
    case INVOKE_FUNC:
        return "method";
    case INVOKE_PROPERTYGET:
        return "propget";
    case INVOKE_PROPERTYPUT:
        return "propput";
    case INVOKE_PROPERTYPUTREF:
        return "propputref";
    }
    return "?";
}

const char* callConvName(CALLCONV conv)
{
    // Only the two conventions are named; every other one prints as "other".
    return conv == CC_STDCALL ? "stdcall" : conv == CC_CDECL ? "cdecl" : "other";
}

// Releases an interface at the end of a scope.
template <class T> class Ref
{
public:
    Ref() = default;
    ~Ref()
    {
        if (p != nullptr)
            p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Filled by passing &p to a call with an out-parameter. Setting it to nullptr after a manual
    // Release, as describeCalls does, keeps the destructor from releasing it again.
    T* p = nullptr;
};

void describeDocumentation(ITypeInfo* info, MEMBERID member, std::ostream& out, const char* indent)
{
    BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
    DWORD context = 0;
    // If the call fails, nothing is printed for this member.
    if (FAILED(info->GetDocumentation(member, &name, &doc, &context, &helpFile)))
        return;
    out << indent << "help string " << quoted(fromBstr(doc)) << ", help context " << context
        << ", help file " << quoted(fromBstr(helpFile)) << "\n";
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(helpFile);
}

std::string nameOf(ITypeInfo* info)
{
    BSTR name = nullptr;
    // Only the name is requested; "?" marks a type whose name cannot be read.
    if (FAILED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
        return "?";
    std::string out = fromBstr(name);
    SysFreeString(name);
    return out;
}

// "IDispatch in stdole {00020430-...} 2.0"
std::string whereFrom(ITypeInfo* info)
{
    std::string out = nameOf(info);
    Ref<ITypeLib> library;
    UINT index = 0;
    // Without a containing library, only the bare name is returned.
    if (FAILED(info->GetContainingTypeLib(&library.p, &index)))
        return out;
    BSTR libraryName = nullptr;
    // Index -1 asks for the library's own documentation. If the call fails, libraryName stays null
    // and the text after "in" is empty.
    library.p->GetDocumentation(-1, &libraryName, nullptr, nullptr, nullptr);
    out += " in " + fromBstr(libraryName);
    SysFreeString(libraryName);
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library.p->GetLibAttr(&attributes))) {
        out += " " + guidText(attributes->guid) + " " + std::to_string(attributes->wMajorVerNum) +
               "." + std::to_string(attributes->wMinorVerNum);
        library.p->ReleaseTLibAttr(attributes);
    }
    return out;
}

void describeFunctions(ITypeInfo* info, const TYPEATTR& type, std::ostream& out)
{
    // A function whose description cannot be read is skipped without a message.
    for (UINT f = 0; f < type.cFuncs; ++f) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(f, &func)))
            continue;
        // Up to 8 names: the function's name first, then its parameters; count says how many were
        // filled.
        BSTR names[8] = {};
        UINT count = 0;
        info->GetNames(func->memid, names, 8, &count);
        // slot is the byte offset in the vtable divided by the pointer size: oVft 56 on a 64-bit
        // build gives slot 7.
        out << "    " << invokeKindName(func->invkind) << " " << fromBstr(names[0]) << " id "
            << hex(static_cast<unsigned long>(func->memid), 8) << " slot "
            << func->oVft / static_cast<int>(sizeof(void*)) << " " << callConvName(func->callconv)
            << " returns " << typeText(func->elemdescFunc.tdesc) << " flags "
            << hex(func->wFuncFlags, 4) << "\n";
        for (SHORT p = 0; p < func->cParams; ++p) {
            const ELEMDESC& param = func->lprgelemdescParam[p];
            const UINT n = static_cast<UINT>(p) + 1;
            // The name of parameter p sits at names[p + 1]; parameters beyond what GetNames
            // returned print as "(unnamed)".
            out << "      param " << (n < count ? fromBstr(names[n]) : std::string("(unnamed)"))
                << ": " << typeText(param.tdesc) << " [" << paramFlags(param.paramdesc.wParamFlags)
                << "]\n";
        }
        // Entries that GetNames did not fill are still null from the initialiser.
        for (BSTR& name : names)
            SysFreeString(name);
        info->ReleaseFuncDesc(func);
    }
}

void describeType(ITypeInfo* info, std::ostream& out)
{
    TYPEATTR* type = nullptr;
    if (FAILED(info->GetTypeAttr(&type)))
        return;
    out << "  " << typekindName(type->typekind) << " " << nameOf(info) << " "
        << guidText(type->guid) << " " << type->wMajorVerNum << "." << type->wMinorVerNum
        << " flags " << typeFlags(type->wTypeFlags) << "\n";
    describeDocumentation(info, MEMBERID_NIL, out, "    ");
    // Each implemented interface is resolved through its reference into a type description and
    // printed with the library it comes from.
    for (UINT i = 0; i < type->cImplTypes; ++i) {
        HREFTYPE reference = 0;
        Ref<ITypeInfo> base;
        INT implFlags = 0;
        if (FAILED(info->GetRefTypeOfImplType(i, &reference)) ||
            FAILED(info->GetRefTypeInfo(reference, &base.p)))
            continue;
        info->GetImplTypeFlags(i, &implFlags);
        out << "    implements " << whereFrom(base.p) << " flags " << hex(implFlags, 2) << "\n";
    }
    // Dispatch types are described through the vtable view of their dual interface. Coclasses list
    // only their interfaces, and every other kind lists its functions directly.
    if (type->typekind == TKIND_DISPATCH) {
        // Late binding resolves the method's name through the dispatch view.
        std::wstring name = L"ConvertTypeC";
        LPOLESTR names[] = {name.data()};
        MEMBERID id = MEMBERID_NIL;
        // Maps the name using the type description alone, with no object involved.
        const HRESULT hr = info->GetIDsOfNames(names, 1, &id);
        out << "    name ConvertTypeC -> "
            << (SUCCEEDED(hr) ? hex(static_cast<unsigned long>(id), 8) : "not found") << "\n";
        // The table-of-operations view of a dual interface.
        HREFTYPE reference = 0;
        Ref<ITypeInfo> table;
        TYPEATTR* tableType = nullptr;
        // On a dual dispatch interface, index -1 gives the paired vtable interface. If the type is
        // not dual, or any step fails, the table view is left out.
        if ((type->wTypeFlags & TYPEFLAG_FDUAL) != 0 &&
            SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference)) &&
            SUCCEEDED(info->GetRefTypeInfo(reference, &table.p)) &&
            SUCCEEDED(table.p->GetTypeAttr(&tableType))) {
            out << "    table view: " << typekindName(tableType->typekind) << ", "
                << tableType->cbSizeVft / static_cast<int>(sizeof(void*)) << " slots, flags "
                << typeFlags(tableType->wTypeFlags) << "\n";
            describeFunctions(table.p, *tableType, out);
            table.p->ReleaseTypeAttr(tableType);
        }
    } else if (type->typekind != TKIND_COCLASS) {
        describeFunctions(info, *type, out);
    }
    info->ReleaseTypeAttr(type);
}

int describeTypeLibrary(const std::wstring& file, std::ostream& out, std::ostream& err)
{
    Ref<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it. On failure the status is printed and
    // the function returns 1.
    if (const HRESULT hr = LoadTypeLibEx(file.c_str(), REGKIND_NONE, &library.p); FAILED(hr)) {
        err << "quorvel-probe: no type library: " << hex(static_cast<unsigned long>(hr), 8) << "\n";
        return 1;
    }
    TLIBATTR* attributes = nullptr;
    // A failed GetLibAttr returns 1 without a message.
    if (FAILED(library.p->GetLibAttr(&attributes)))
        return 1;
    BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
    DWORD context = 0;
    library.p->GetDocumentation(-1, &name, &doc, &context, &helpFile);
    // Loading from a file adds LIBFLAG_FHASDISKIMAGE; the library's own flags are the rest.
    out << "type library " << fromBstr(name) << " " << guidText(attributes->guid) << " "
        << attributes->wMajorVerNum << "." << attributes->wMinorVerNum << " lcid "
        << hex(attributes->lcid, 4) << " " << syskindName(attributes->syskind) << " flags "
        << hex(attributes->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, 4) << "\n"
        << "  help string " << quoted(fromBstr(doc)) << ", help context " << context
        << ", help file " << quoted(fromBstr(helpFile)) << "\n";
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(helpFile);
    library.p->ReleaseTLibAttr(attributes);

    // Type descriptions are printed in index order; any that cannot be obtained are skipped
    // silently.
    const UINT count = library.p->GetTypeInfoCount();
    out << "  " << count << " type descriptions\n";
    for (UINT i = 0; i < count; ++i) {
        Ref<ITypeInfo> info;
        if (SUCCEEDED(library.p->GetTypeInfo(i, &info.p)))
            describeType(info.p, out);
    }
    return 0;
}

void describeResources(HMODULE module, std::ostream& out)
{
    out << "resources\n";
    // Two resource types, each looked up at resource ID 1.
    const struct
    {
        const wchar_t* type;
        const char* typeName;
    } kinds[] = {{L"TYPELIB", "TYPELIB"}, {L"_IID_FTCLASS1", "_IID_FTCLASS1"}};
    for (const auto& kind : kinds) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), kind.type);
        if (found == nullptr) {
            out << "  " << kind.typeName << " 1: missing\n";
            continue;
        }
        const DWORD size = SizeofResource(module, found);
        out << "  " << kind.typeName << " 1: " << size << " bytes";
        // Bytes are listed only for resources of at most 64 bytes; larger ones show only their
        // size.
        if (const HGLOBAL loaded = LoadResource(module, found); loaded != nullptr && size <= 64) {
            const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
            for (DWORD i = 0; i < size; ++i) {
                char text[4];
                std::snprintf(text, sizeof text, " %02X", bytes[i]);
                out << text;
            }
        }
        out << "\n";
    }
}

int describeVersion(const std::wstring& file, std::ostream& out)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    // A size of 0 means there is no version resource; the vector is then empty and "missing" is
    // reported.
    std::vector<unsigned char> data(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
        out << "version information: missing\n";
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\\" holds the fixed-size version record. Each version prints as four 16-bit
    // parts, high word first.
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr) {
        out << "version information\n"
            << "  file " << HIWORD(fixed->dwFileVersionMS) << "." << LOWORD(fixed->dwFileVersionMS)
            << "." << HIWORD(fixed->dwFileVersionLS) << "." << LOWORD(fixed->dwFileVersionLS)
            << ", product " << HIWORD(fixed->dwProductVersionMS) << "."
            << LOWORD(fixed->dwProductVersionMS) << "." << HIWORD(fixed->dwProductVersionLS) << "."
            << LOWORD(fixed->dwProductVersionLS) << ", os " << hex(fixed->dwFileOS, 8) << ", type "
            << hex(fixed->dwFileType, 2) << ", flags " << hex(fixed->dwFileFlags, 2) << "\n";
    }
    const WORD* translation = nullptr;
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(const_cast<WORD**>(&translation)), &length)) {
        // The translation table is a list of 16-bit pairs, language then code page. length is in
        // bytes, so 8 bytes give two pairs.
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
            out << "  translation " << hex(translation[i], 4) << " " << hex(translation[i + 1], 4)
                << "\n";
    }
    for (const wchar_t* entry :
         {L"Comments", L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename",
          L"ProductName", L"ProductVersion", L"OLESelfRegister", L"CompanyName"}) {
        // Every string is looked up in one fixed string-table block. An entry that is not in that
        // block prints "absent".
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + entry;
        wchar_t* value = nullptr;
        // Here length is the value's size in characters, so narrow copies at most that many and
        // stops at the terminator.
        if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            out << "  " << narrow(entry) << " = " << quoted(narrow(value, length)) << "\n";
        else
            out << "  " << narrow(entry) << " absent\n";
    }
    return 0;
}

// The class object straight from the DLL, as the platform gets it once registration has led
// it there.
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// Names the statuses these calls are expected to return; every other status prints as eight hex
// digits.
std::string statusText(HRESULT hr)
{
    switch (hr) {
    case S_OK:
        return "S_OK";
    case S_FALSE:
        return "S_FALSE";
    case DISP_E_EXCEPTION:
        return "DISP_E_EXCEPTION";
    case DISP_E_UNKNOWNNAME:
        return "DISP_E_UNKNOWNNAME";
    case DISP_E_UNKNOWNINTERFACE:
        return "DISP_E_UNKNOWNINTERFACE";
    case DISP_E_MEMBERNOTFOUND:
        return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_BADPARAMCOUNT:
        return "DISP_E_BADPARAMCOUNT";
    case DISP_E_TYPEMISMATCH:
        return "DISP_E_TYPEMISMATCH";
    case DISP_E_BADINDEX:
        return "DISP_E_BADINDEX";
    default:
        return hex(static_cast<unsigned long>(hr), 8);
    }
}

// A ReadingText with its line end made visible.
std::string shown(const std::string& text)
{
    // CR and LF become \r and \n, backslashes are left as they are, and the result is quoted.
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return quoted(out);
}

// True only for a one-dimensional array with the same element count and the same bytes. A null
// array, a different shape or failed access all count as changed; the lower bound is not compared.
bool holds(SAFEARRAY* array, const std::vector<unsigned char>& bytes)
{
    void* data = nullptr;
    if (array == nullptr || SafeArrayGetDim(array) != 1 ||
        array->rgsabound[0].cElements != bytes.size() || FAILED(SafeArrayAccessData(array, &data)))
        return false;
    const bool same = bytes.empty() || std::memcmp(data, bytes.data(), bytes.size()) == 0;
    SafeArrayUnaccessData(array);
    return same;
}

// One frame through slot 7 and through Invoke, with what comes back and what the array holds.
void callBothWays(_FtClass1* object, DISPID id, const char* label,
                  const std::vector<unsigned char>& bytes, LONG lowerBound, std::ostream& out)
{
    namespace com = pelmora::com;
    out << "    " << label << "\n";
    // The same array is used for every call, so a change made by one call shows up in the report
    // of the next.
    SAFEARRAY* array = com::createByteArray(bytes, lowerBound);
    BSTR text = nullptr;
    // The array is passed by pointer, so the callee may replace it. If text stays null, it prints
    // as "null".
    HRESULT hr = object->ConvertTypeC(&array, &text);
    out << "      table: " << statusText(hr) << " "
        << (text == nullptr ? std::string("null") : shown(fromBstr(text))) << ", array "
        << (holds(array, bytes) ? "unchanged" : "CHANGED") << "\n";
    SysFreeString(text);

    // When Invoke itself returns DISP_E_EXCEPTION, r.hr is printed as the scode, together with the
    // exception's source and description.
    const com::CallResult r = com::invokeWithArray(object, id, array);
    out << "      invoke: " << statusText(r.invokeStatus);
    if (r.invokeStatus == DISP_E_EXCEPTION)
        out << " scode " << statusText(r.hr) << " source " << quoted(r.source) << " description "
            << quoted(r.description);
    else
        out << " " << (r.ok() ? shown(r.utf8()) : quoted(r.description));
    out << ", array " << (holds(array, bytes) ? "unchanged" : "CHANGED") << "\n";

    // Without a place for the exception the status itself tells.
    out << "      invoke without EXCEPINFO: "
        << statusText(com::invokeWithArray(object, id, array, com::InvokeDetail::statusOnly).hr)
        << "\n";
    // Destroys whatever array the variable holds after all three calls.
    SafeArrayDestroy(array);
}

int describeCalls(HMODULE module, std::ostream& out)
{
    // The entry points are looked up by name and both are required; otherwise the section prints
    // "entry points missing" and returns 1.
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    auto canUnloadNow = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    if (getClassObject == nullptr || canUnloadNow == nullptr) {
        out << "calls: entry points missing\n";
        return 1;
    }
    out << "calls\n";
    // The second round starts after DllCanUnloadNow has agreed, with a new class object.
    for (int round = 1; round <= 2; ++round) {
        Ref<IClassFactory> factory;
        HRESULT hr =
            getClassObject(kClassId, IID_IClassFactory, reinterpret_cast<void**>(&factory.p));
        if (FAILED(hr)) {
            out << "  DllGetClassObject: " << statusText(hr) << "\n";
            return 1;
        }
        Ref<_FtClass1> object;
        hr = factory.p->CreateInstance(nullptr, kInterfaceId, reinterpret_cast<void**>(&object.p));
        if (FAILED(hr)) {
            out << "  CreateInstance: " << statusText(hr) << "\n";
            return 1;
        }
        UINT count = 0;
        // count stays 0 if the call fails.
        object.p->GetTypeInfoCount(&count);
        Ref<ITypeInfo> info;
        hr = object.p->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info.p);
        TYPEATTR* attributes = nullptr;
        out << "  round " << round << ": GetTypeInfoCount " << count << ", GetTypeInfo(0) "
            << statusText(hr);
        // Type details are printed only when both GetTypeInfo and GetTypeAttr succeed.
        if (SUCCEEDED(hr) && SUCCEEDED(info.p->GetTypeAttr(&attributes))) {
            out << " " << typekindName(attributes->typekind) << " " << nameOf(info.p) << " "
                << guidText(attributes->guid);
            info.p->ReleaseTypeAttr(attributes);
        }
        out << "\n";

        DISPID id = DISPID_UNKNOWN;
        // Three spellings are tried in order. The first one that resolves supplies id for every
        // call below; if none resolves, id stays DISPID_UNKNOWN and is passed on as it is.
        for (const wchar_t* name : {L"ConvertTypeC", L"convertTypeC", L"Convert"}) {
            std::wstring copy = name;
            LPOLESTR names[] = {copy.data()};
            DISPID found = DISPID_UNKNOWN;
            hr = object.p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);
            out << "    GetIDsOfNames " << narrow(name) << ": " << statusText(hr) << " "
                << hex(static_cast<unsigned long>(found), 8) << "\n";
            if (id == DISPID_UNKNOWN && SUCCEEDED(hr))
                id = found;
        }
        const std::vector<unsigned char> volts{0x10, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F,
                                               0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0};
        callBothWays(object.p, id, "14 bytes", volts, 0, out);
        // Only round 1 tries 12 bytes, the byte at index 5 set to 0x1F, and lower bound 1. Round 2
        // repeats only the 14-byte call, on a new class object.
        if (round == 1) {
            callBothWays(object.p, id, "12 bytes", {volts.begin(), volts.begin() + 12}, 0, out);
            std::vector<unsigned char> low = volts;
            low[5] = 0x1F;
            callBothWays(object.p, id, "digit byte too low", low, 0, out);
            callBothWays(object.p, id, "lower bound 1", volts, 1, out);
        }
        // DllCanUnloadNow is asked three times as references are dropped. Setting each pointer to
        // nullptr after Release keeps the Ref destructors from releasing again.
        out << "    DllCanUnloadNow with an object and the class object: "
            << statusText(canUnloadNow()) << "\n";
        object.p->Release();
        object.p = nullptr;
        out << "    DllCanUnloadNow with the class object: " << statusText(canUnloadNow()) << "\n";
        factory.p->Release();
        factory.p = nullptr;
        out << "    DllCanUnloadNow with nothing held: " << statusText(canUnloadNow()) << "\n";
    }
    return 0;
}

} // namespace

int describeComponent(const std::wstring& file, std::ostream& out, std::ostream& err)
{
    // Resources only: none of the component's code runs.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        err << "quorvel-probe: cannot open " << narrow(file.c_str()) << "\n";
        return 1;
    }
    // rc starts from the type library result; later sections OR their 0 or 1 into it.
    int rc = describeTypeLibrary(file, out, err);
    describeResources(module, out);
    // The data-file mapping is freed before the version read, which works from the file path
    // instead.
    FreeLibrary(module);
    rc |= describeVersion(file, out);

    // Now the code: the class object, objects, both ways of calling ConvertTypeC.
    module = LoadLibraryW(file.c_str());
    // If the normal load fails, the function returns 1 even when the earlier sections succeeded.
    if (module == nullptr) {
        err << "quorvel-probe: cannot load " << narrow(file.c_str()) << "\n";
        return 1;
    }
    rc |= describeCalls(module, out);
    return rc;
}

} // namespace quorvel::probe
