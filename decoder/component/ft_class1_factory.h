// The class object of FtClass1: one per loaded library, never deleted. Holding a reference
// to it keeps the library loaded, as a server lock does.
#pragma once

#include "quorvel/component.h"

namespace quorvel::component {

class FtClass1Factory final : public IClassFactory
{
public:
    static FtClass1Factory& instance() noexcept;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Aggregation is refused: the class has no controlling-unknown support.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    FtClass1Factory(const FtClass1Factory&) = delete;
    FtClass1Factory& operator=(const FtClass1Factory&) = delete;

private:
    constexpr FtClass1Factory() noexcept = default;
    ~FtClass1Factory() = default;
};

} // namespace quorvel::component
