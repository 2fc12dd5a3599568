/*
 * Initializes and clears variants: VariantClear releases what a by-value variant owns, whether a
 * safe array, a string or an interface reference, and then resets it to empty.
 */
#include "com/variant.h"

#include "com/interfaces.h"

void VariantInit(VARIANT* v)
{
    if (v == nullptr)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->recordPair[0] = v->recordPair[1] = nullptr;
}

HRESULT VariantClear(VARIANT* v)
{
    if (v == nullptr)
        return E_INVALIDARG;
    // A by-reference variant owns nothing, so only its fields are reset.
    if ((v->vt & VT_BYREF) == 0) {
        if ((v->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            // If destroying the array fails, for example because it is still locked, the variant
            // is left as it was.
            if (FAILED(hr))
                return hr;
        } else {
            switch (v->vt) {
            case VT_BSTR:
                SysFreeString(v->bstrVal);
                break;
            case VT_UNKNOWN:
                if (v->punkVal != nullptr)
                    v->punkVal->Release();
                break;
            case VT_DISPATCH:
                if (v->pdispVal != nullptr)
                    v->pdispVal->Release();
                break;
            default:
                break;
            }
        }
    }
    VariantInit(v);
    return S_OK;
}
