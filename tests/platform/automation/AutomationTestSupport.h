/*
 * Test helpers for OLE Automation values. OwnedVariant holds a VARIANT that is initialised on
 * construction and cleared on destruction, and the factory functions build string, integer, real,
 * Boolean and byte-array variants from plain C++ values. describe renders any variant as a short
 * tagged line that tests compare with expected text. invokeByName resolves a member by name
 * through IDispatch and invokes it, and get and put wrap it for reads, method calls and writes.
 */
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/Automation.h"

// A VARIANT that clears itself.
struct OwnedVariant {
    // Callers read and write its fields directly; whatever it holds at destruction is released by
    // VariantClear.
    VARIANT value;

    OwnedVariant() { VariantInit(&value); }
    ~OwnedVariant() { VariantClear(&value); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    // Takes the other's contents bitwise and resets the source to VT_EMPTY, so only one destructor
    // releases the string, array or interface held.
    OwnedVariant(OwnedVariant&& other) noexcept : value(other.value) { VariantInit(&other.value); }
    // Swaps rather than clears: the previous contents move into other and are released when other
    // is destroyed.
    OwnedVariant& operator=(OwnedVariant&& other) noexcept {
        std::swap(value, other.value);
        return *this;
    }
};

inline OwnedVariant stringVariant(std::u16string_view text) {
    OwnedVariant variant;
    variant.value.vt = VT_BSTR;
    variant.value.bstrVal =
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()));
    return variant;
}

inline OwnedVariant integerVariant(LONG number) {
    OwnedVariant variant;
    variant.value.vt = VT_I4;
    variant.value.lVal = number;
    return variant;
}

inline OwnedVariant doubleVariant(double number) {
    OwnedVariant variant;
    variant.value.vt = VT_R8;
    variant.value.dblVal = number;
    return variant;
}

inline OwnedVariant booleanVariant(bool flag) {
    OwnedVariant variant;
    variant.value.vt = VT_BOOL;
    variant.value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return variant;
}

inline OwnedVariant bytesVariant(std::string_view bytes) {
    OwnedVariant variant;
    variant.value.vt = VT_ARRAY | VT_UI1;
    // A one-dimensional byte array indexed from 0; the copy below runs between SafeArrayAccessData
    // and SafeArrayUnaccessData, so the array is locked while it is written.
    variant.value.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(variant.value.parray, &data);
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    SafeArrayUnaccessData(variant.value.parray);
    return variant;
}

// The kind and value of `variant` as one readable line, e.g. "BSTR:42" or "BYTES:61 00".
inline std::string describe(const VARIANT& variant) {
    char buffer[64];
    switch (variant.vt) {
    case VT_EMPTY:
        return "EMPTY";
    case VT_I4:
        return "I4:" + std::to_string(variant.lVal);
    case VT_R8:
        std::snprintf(buffer, sizeof buffer, "R8:%g", variant.dblVal);
        return buffer;
    case VT_BOOL:
        // boolVal prints as its number, so VARIANT_TRUE gives "BOOL:-1" and VARIANT_FALSE gives
        // "BOOL:0".
        return "BOOL:" + std::to_string(variant.boolVal);
    case VT_DISPATCH:
        return "DISPATCH";
    case VT_BSTR: {
        std::string text = "BSTR:";
        for (UINT i = 0; i < SysStringLen(variant.bstrVal); ++i) {
            char16_t unit = variant.bstrVal[i];
            if (unit >= 0x20 && unit < 0x7F) {
                text += char(unit);
            } else {
                std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(unit));
                text += buffer;
            }
        }
        return text;
    }
    case VT_ARRAY | VT_UI1: {
        std::string text = "BYTES:";
        // Only the first dimension's element count is read, matching the vectors bytesVariant
        // builds.
        const auto* bytes = static_cast<const unsigned char*>(variant.parray->pvData);
        for (ULONG i = 0; i < variant.parray->rgsabound[0].cElements; ++i) {
            // Two uppercase hex digits per byte, spaces between them, e.g. 'a' then 0 gives "61
            // 00".
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : " %02X", bytes[i]);
            text += buffer;
        }
        return text;
    }
    default:
        // Any other kind shows its numeric VARTYPE.
        return "VT " + std::to_string(variant.vt);
    }
}

// Looks `name` up and invokes it with `arguments` in call order; a put names its value.
inline HRESULT invokeByName(IDispatch* object, std::u16string name, WORD flags,
                            std::vector<const VARIANT*> arguments, VARIANT* result) {
    // GetIDsOfNames takes mutable name pointers; name is taken by value so its own buffer can be
    // passed.
    LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(name.data())};
    DISPID id = DISPID_UNKNOWN;
    HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found)) {
        return found;
    }
    // Invoke expects arguments last to first, so call order is reversed; these are shallow copies,
    // so ownership stays with the caller and nothing here clears them.
    std::vector<VARIANT> reversed;
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        reversed.push_back(**it);
    }
    // A property put must name its single argument DISPID_PROPERTYPUT; other calls pass no named
    // arguments.
    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &putName : nullptr,
                          UINT(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, nullptr,
                          nullptr);
}

// Lets get accept plain VARIANTs and OwnedVariants alike.
inline const VARIANT& variantOf(const VARIANT& variant) {
    return variant;
}
inline const VARIANT& variantOf(const OwnedVariant& variant) {
    return variant.value;
}

// Reads property or calls method `name` with `arguments` (VARIANTs or OwnedVariants),
// giving its value (EMPTY on failure).
template <typename... Arguments>
OwnedVariant get(IDispatch* object, std::u16string name, const Arguments&... arguments) {
    OwnedVariant result;
    // Setting both flags lets one call read a property or call a method; the HRESULT is dropped,
    // so a failure leaves result EMPTY as constructed.
    invokeByName(object, std::move(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                 {&variantOf(arguments)...}, &result.value);
    return result;
}

inline HRESULT put(IDispatch* object, std::u16string name, const OwnedVariant& value) {
    // No result is requested; the HRESULT alone reports whether the write succeeded.
    return invokeByName(object, std::move(name), DISPATCH_PROPERTYPUT, {&value.value}, nullptr);
}
