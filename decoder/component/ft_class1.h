// The creatable class: _FtClass1 with ConvertTypeC, reached by the table or by name.
#pragma once

#include "quorvel/component.h"

#include <atomic>

namespace quorvel::component {

class FtClass1 final : public _FtClass1
{
public:
    // Starts with one reference, owned by the creator.
    FtClass1() noexcept;
    FtClass1(const FtClass1&) = delete;
    FtClass1& operator=(const FtClass1&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override;

    HRESULT STDMETHODCALLTYPE ConvertTypeC(SAFEARRAY** byteBuffer, BSTR* result) override;

private:
    ~FtClass1();

    // Slot 8, after the interface: the digit operation, private to the class and not in the
    // type library. The decoding calls the same table of digit shapes directly.
    virtual HRESULT STDMETHODCALLTYPE DecodeDigit(BYTE first, BYTE second, BSTR* result);

    std::atomic<ULONG> references_{1};
};

} // namespace quorvel::component
