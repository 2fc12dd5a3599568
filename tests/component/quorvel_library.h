// The component library loaded straight from the build tree, and small helpers for calling
// an object through its table and by name.
#pragma once

#include "quorvel/component.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::test {

class LoadedQuorvel
{
public:
    LoadedQuorvel() : handle_(::dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr)
            throw std::runtime_error(std::string("cannot load the component: ") + ::dlerror());
        getClassObject =
            reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(handle_, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(handle_, "DllCanUnloadNow"));
    }
    ~LoadedQuorvel() { ::dlclose(handle_); }
    LoadedQuorvel(const LoadedQuorvel&) = delete;
    LoadedQuorvel& operator=(const LoadedQuorvel&) = delete;

    IClassFactory* factory() const
    {
        void* f = nullptr;
        if (FAILED(getClassObject(kClassId, IID_IClassFactory, &f)))
            throw std::runtime_error("no class factory");
        return static_cast<IClassFactory*>(f);
    }

    IDispatch* create() const
    {
        IClassFactory* f = factory();
        void* object = nullptr;
        const HRESULT hr = f->CreateInstance(nullptr, IID_IDispatch, &object);
        f->Release();
        if (FAILED(hr))
            throw std::runtime_error("CreateInstance failed");
        return static_cast<IDispatch*>(object);
    }

    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;

private:
    void* handle_;
};

// A byte vector as the caller's array, destroyed with the test.
class ByteArray
{
public:
    explicit ByteArray(const std::vector<std::uint8_t>& bytes, LONG lowerBound = 0)
        : array_(SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size())))
    {
        if (!bytes.empty())
            std::memcpy(array_->pvData, bytes.data(), bytes.size());
    }
    ~ByteArray() { SafeArrayDestroy(array_); }
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    SAFEARRAY** address() { return &array_; }
    SAFEARRAY* get() const { return array_; }
    std::vector<std::uint8_t> bytes() const
    {
        const auto* data = static_cast<const std::uint8_t*>(array_->pvData);
        return {data, data + array_->rgsabound[0].cElements};
    }

private:
    SAFEARRAY* array_;
};

// What one call gave back, whichever way it was made.
struct Reply
{
    HRESULT hr = S_OK;
    std::u16string text;
    VARTYPE resultType = VT_EMPTY;
    SCODE scode = 0;
    std::u16string description;
    UINT argError = 0xFFFF;
};

inline Reply invoke(IDispatch* object, DISPPARAMS& params, DISPID id = kConvertTypeCDispId,
                    WORD flags = DISPATCH_METHOD, REFIID riid = IID_NULL)
{
    Reply r;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    r.hr =
        object->Invoke(id, riid, LOCALE_USER_DEFAULT, flags, &params, &result, &info, &r.argError);
    r.resultType = result.vt;
    if (result.vt == VT_BSTR)
        r.text = pelmora::com::bstrView(result.bstrVal);
    VariantClear(&result);
    r.scode = info.scode;
    r.description = pelmora::com::bstrView(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return r;
}

// ConvertTypeC by name, with the array by reference as a late-bound caller passes it.
inline Reply invokeWithArray(IDispatch* object, SAFEARRAY** array)
{
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    argument.pparray = array;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    return invoke(object, params);
}

// ConvertTypeC through slot 7 of the object's table, as a caller bound to the table does.
inline Reply callSlot7(IDispatch* object, SAFEARRAY** array)
{
    using Slot = HRESULT (*)(void* self, SAFEARRAY**, BSTR*);
    void** table = *reinterpret_cast<void***>(object);
    BSTR text = nullptr;
    Reply r;
    r.hr = reinterpret_cast<Slot>(table[7])(object, array, &text);
    r.text = pelmora::com::bstrView(text);
    r.resultType = text == nullptr ? VT_EMPTY : VT_BSTR;
    SysFreeString(text);
    return r;
}

// The digit operation through slot 8, the first slot of the object's table after the
// interface's: the class's own, reachable by no name.
inline Reply callSlot8(IDispatch* object, BYTE first, BYTE second)
{
    using Slot = HRESULT (*)(void* self, BYTE, BYTE, BSTR*);
    void** table = *reinterpret_cast<void***>(object);
    BSTR text = nullptr;
    Reply r;
    r.hr = reinterpret_cast<Slot>(table[8])(object, first, second, &text);
    r.text = pelmora::com::bstrView(text);
    r.resultType = text == nullptr ? VT_EMPTY : VT_BSTR;
    SysFreeString(text);
    return r;
}

} // namespace quorvel::test
