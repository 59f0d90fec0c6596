/*
 * Implements the strings and byte vectors of the automation API declared in Automation.h. A string
 * is a malloc'd block whose four-byte prefix holds its length in bytes; callers get a pointer to
 * the first unit after it. A byte vector is an ArrayDescriptor whose leading SAFEARRAY is what
 * callers hold, with its elements in a block from takeArrayBlock. Between SafeArrayAccessData and
 * SafeArrayUnaccessData the lock count refuses destroy and redim.
 */
#include <cstdlib>
#include <cstring>

#include "platform/automation/ArrayMemory.h"
#include "platform/automation/Automation.h"

// A string keeps its length in bytes in the four bytes before its first unit, as
// Windows lays it out, so that embedded NUL units survive.

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Keeps prefix, units and the closing NUL within 32 bits: at most (0xFFFFFFFF - 4) / 2 - 1 =
    // 2147483644 units, whose bytes plus 6 come to 4294967294.
    if (length > (0xFFFFFFFFu - sizeof(std::uint32_t)) / sizeof(OLECHAR) - 1) {
        return nullptr;
    }
    std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    auto* block =
        static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    // The prefix counts bytes, not units: a length of 3 stores 6, which SysStringLen halves back
    // to 3.
    std::uint32_t prefix = std::uint32_t(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* units = reinterpret_cast<OLECHAR*>(block + sizeof prefix);
    // With null text the units stay uninitialised, but the terminating NUL below is still written.
    if (text != nullptr) {
        std::memcpy(units, text, bytes);
    }
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t prefix;
    // Valid only for a pointer from SysAllocStringLen, since it reads the four bytes before
    // `text`.
    std::memcpy(&prefix, reinterpret_cast<unsigned char*>(text) - sizeof prefix, sizeof prefix);
    return prefix / sizeof(OLECHAR);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        // Frees from the start of the block as malloc returned it, not from the units.
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
    }
}

namespace {

// An array with the capacity of the block that holds its elements, which stays when the
// array shrinks.
struct ArrayDescriptor {
    // Must stay the first member so that descriptorOf can turn the SAFEARRAY pointer back into its
    // descriptor.
    SAFEARRAY array;
    std::size_t capacity;
};

ArrayDescriptor& descriptorOf(SAFEARRAY* array) {
    return *reinterpret_cast<ArrayDescriptor*>(array);
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
    if (type != VT_UI1) {
        return nullptr;
    }
    // calloc leaves cLocks and fFeatures zero.
    auto* descriptor = static_cast<ArrayDescriptor*>(std::calloc(1, sizeof(ArrayDescriptor)));
    if (descriptor == nullptr) {
        return nullptr;
    }
    // A count of 0 still gets a one-byte block, and the capacity may exceed `count` after rounding
    // up.
    const ArrayBlock block = takeArrayBlock(count);
    if (block.data == nullptr) {
        std::free(descriptor);
        return nullptr;
    }
    SAFEARRAY* array = &descriptor->array;
    array->pvData = block.data;
    descriptor->capacity = block.capacity;
    array->cDims = 1;
    array->cbElements = 1;
    array->rgsabound[0] = {count, lowerBound};
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return S_OK;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    giveBackArrayBlock({array->pvData, descriptorOf(array).capacity});
    std::free(&descriptorOf(array));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (copy == nullptr) {
        return E_POINTER;
    }
    *copy = nullptr;
    if (array == nullptr) {
        return S_OK;
    }
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    SAFEARRAY* made = SafeArrayCreateVector(VT_UI1, bound.lLbound, bound.cElements);
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Only the live elements are copied; the copy starts unlocked.
    std::memcpy(made->pvData, array->pvData, bound.cElements);
    *copy = made;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    const ULONG before = array->rgsabound[0].cElements;
    const ULONG after = bound->cElements;
    ArrayDescriptor& descriptor = descriptorOf(array);
    // Growing past the capacity moves to a new zeroed block; otherwise the block stays and only
    // its marked end moves.
    if (after > descriptor.capacity) {
        const ArrayBlock grown = takeArrayBlock(after);
        if (grown.data == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(grown.data, array->pvData, before);
        giveBackArrayBlock({array->pvData, descriptor.capacity});
        array->pvData = grown.data;
        descriptor.capacity = grown.capacity;
    } else {
        markArrayEnd({array->pvData, descriptor.capacity}, after);
        // Bytes left from before a shrink must be zeroed: capacity 16, 10 → 5 → 8 clears bytes 5
        // to 7.
        if (after > before) {
            std::memset(static_cast<char*>(array->pvData) + before, 0, after - before);
        }
    }
    array->rgsabound[0].cElements = after;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr) {
        return E_INVALIDARG;
    }
    // Counts nested accesses; each needs its own SafeArrayUnaccessData.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (array == nullptr || array->cLocks == 0) {
        return E_INVALIDARG;
    }
    --array->cLocks;
    return S_OK;
}
