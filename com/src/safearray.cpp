/*
 * Implements one-dimensional safe arrays of fixed-size element types, each held in a single calloc
 * block, along with their accessors, lock count and destruction. SafeArrayCreateVector stores the
 * element type just before the descriptor and the zeroed elements right after it.
 * SafeArrayGetVartype and SafeArrayDestroy both rely on that layout. Access and lock calls raise
 * cLocks, unaccess and unlock lower it, and the array cannot be destroyed while the count is above
 * zero.
 */
#include "com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Like the platform, a vector is one block: a 16-byte prefix whose last four bytes hold the
// element type, the descriptor, then the elements.
constexpr std::size_t kPrefix = 16;

// Zero marks a type without a fixed size in this table, BSTR and interfaces included, which
// SafeArrayCreateVector refuses.
ULONG elementSize(VARTYPE vt) noexcept
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    default:
        return 0;
    }
}

// Only blocks made by SafeArrayCreateVector qualify: they carry FADF_HAVEVARTYPE and none of the
// flags that mark storage owned by the caller.
bool ownsBlock(const SAFEARRAY* array) noexcept
{
    return (array->fFeatures & (FADF_AUTO | FADF_STATIC | FADF_EMBEDDED)) == 0 &&
           (array->fFeatures & FADF_HAVEVARTYPE) != 0;
}

// Reverses the placement in SafeArrayCreateVector, where the descriptor starts kPrefix bytes into
// the block.
unsigned char* blockOf(SAFEARRAY* array) noexcept
{
    return reinterpret_cast<unsigned char*>(array) - kPrefix;
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    const ULONG size = elementSize(vt);
    if (size == 0)
        return nullptr;
    // Refuses any count whose total block size would overflow size_t, before the multiplication
    // happens.
    if (count > (std::numeric_limits<std::size_t>::max() - kPrefix - sizeof(SAFEARRAY)) / size)
        return nullptr;
    const std::size_t dataBytes = static_cast<std::size_t>(count) * size;
    // calloc zeroes the elements as well as the unused prefix bytes.
    auto* block =
        static_cast<unsigned char*>(std::calloc(1, kPrefix + sizeof(SAFEARRAY) + dataBytes));
    if (block == nullptr)
        return nullptr;
    const DWORD tag = vt;
    std::memcpy(block + kPrefix - sizeof tag, &tag, sizeof tag);
    // Placement new into the block; the descriptor is never destroyed on its own, because free
    // releases the whole block.
    auto* array = new (block + kPrefix) SAFEARRAY{};
    array->cDims = 1;
    array->fFeatures = FADF_HAVEVARTYPE;
    array->cbElements = size;
    array->cLocks = 0;
    array->pvData = block + kPrefix + sizeof(SAFEARRAY);
    // count may be zero, in which case pvData points just past the descriptor at no elements.
    array->rgsabound[0] = {count, lowerBound};
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    if (!ownsBlock(array))
        return E_INVALIDARG; // not made here: the caller owns its storage
    std::free(blockOf(array));
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    // Dimensions number from 1, so dimension 1 of an n-dimensional array is rgsabound[n-1].
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    // Bounds are stored last dimension first.
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension < 1 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    // Computed in 64 bits: lower bound 5 with 3 elements gives 7.
    const std::int64_t upper = static_cast<std::int64_t>(b.lLbound) + b.cElements - 1;
    // An empty array at the lowest bound ends below it: no LONG holds that either.
    if (upper > std::numeric_limits<LONG>::max() || upper < std::numeric_limits<LONG>::min())
        return DISP_E_OVERFLOW;
    *bound = static_cast<LONG>(upper);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (array == nullptr || vt == nullptr)
        return E_INVALIDARG;
    // Only arrays flagged FADF_HAVEVARTYPE carry the tag, which sits in the four bytes just before
    // the descriptor.
    if ((array->fFeatures & FADF_HAVEVARTYPE) == 0)
        return E_INVALIDARG;
    DWORD tag = 0;
    std::memcpy(&tag, reinterpret_cast<unsigned char*>(array) - sizeof tag, sizeof tag);
    *vt = static_cast<VARTYPE>(tag);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    // The count is never allowed to wrap past its maximum.
    if (array->cLocks == std::numeric_limits<ULONG>::max())
        return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (data == nullptr)
        return E_INVALIDARG;
    // Access is a lock, so each successful call needs one SafeArrayUnaccessData before the array
    // can be destroyed; a null array fails inside SafeArrayLock with E_INVALIDARG.
    const HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr))
        return hr;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}
