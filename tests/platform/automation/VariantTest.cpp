/*
 * Tests the automation layer's variant and array functions: VariantChangeType across the kinds the
 * program uses and in place, VariantCopy copying strings and arrays deeply while sharing objects
 * by reference count, VariantClear, string lengths, and array locking, resizing and zero-filling.
 * Inputs come from the support header's factories, and results are checked as describe text, so an
 * expectation reads as kind and value, e.g. "I4:7".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <functional>

#include "platform/automation/RegExpComponent.h"
#include "tests/platform/automation/AutomationTestSupport.h"

namespace {

// OwnedVariant cannot be copied, so each row holds a factory that makes a fresh source for its one
// use.
struct Conversion {
    const char* what;
    std::function<OwnedVariant()> source;
    VARTYPE target;
    std::string expected; // "fail" when the conversion is refused
};

TEST(VariantChangeType, ConvertsBetweenTheKindsUsed) {
    const Conversion table[] = {
        {"integer to string", [] { return integerVariant(-42); }, VT_BSTR, "BSTR:-42"},
        {"real to string", [] { return doubleVariant(2.5); }, VT_BSTR, "BSTR:2.5"},
        {"whole real to string", [] { return doubleVariant(5); }, VT_BSTR, "BSTR:5"},
        // Booleans are numbers: true is -1.
        {"true to string", [] { return booleanVariant(true); }, VT_BSTR, "BSTR:-1"},
        {"false to string", [] { return booleanVariant(false); }, VT_BSTR, "BSTR:0"},
        {"empty to string", [] { return OwnedVariant(); }, VT_BSTR, "BSTR:"},
        {"string to real", [] { return stringVariant(u"12.25"); }, VT_R8, "R8:12.25"},
        {"padded string to integer", [] { return stringVariant(u" +7 "); }, VT_I4, "I4:7"},
        {"word to real", [] { return stringVariant(u"x1"); }, VT_R8, "fail"},
        {"empty string to real", [] { return stringVariant(u""); }, VT_R8, "fail"},
        {"true to real", [] { return booleanVariant(true); }, VT_R8, "R8:-1"},
        {"empty to real", [] { return OwnedVariant(); }, VT_R8, "R8:0"},
        // Reals round half to even on the way to integers.
        {"2.5 to integer", [] { return doubleVariant(2.5); }, VT_I4, "I4:2"},
        {"3.5 to integer", [] { return doubleVariant(3.5); }, VT_I4, "I4:4"},
        {"-0.75 to integer", [] { return doubleVariant(-0.75); }, VT_I4, "I4:-1"},
        {"too large for an integer", [] { return doubleVariant(3e9); }, VT_I4, "fail"},
        {"string word to Boolean", [] { return stringVariant(u"TRUE"); }, VT_BOOL, "BOOL:-1"},
        {"integer to Boolean", [] { return integerVariant(2); }, VT_BOOL, "BOOL:-1"},
        {"zero to Boolean", [] { return doubleVariant(0); }, VT_BOOL, "BOOL:0"},
        // Byte arrays and strings meet unit by unit, low byte first.
        {"bytes to string",
         [] {
             // Pairs are read low byte first: 'a',0 gives 'a' and 0x2D,0x4E gives unit 0x4E2D.
             return bytesVariant({"a\0\x2D\x4E", 4});
         },
         VT_BSTR, "BSTR:a\\u4E2D"},
        {"odd byte dropped",
         [] {
             // Three bytes give one whole unit 'a'; the lone 'b' has no partner and is dropped.
             return bytesVariant({"a\0b", 3});
         },
         VT_BSTR, "BSTR:a"},
        {"NUL unit kept",
         [] {
             // The second pair is 0,0, a NUL unit that stays because a BSTR carries its length.
             return bytesVariant({"a\0\0\0", 4});
         },
         VT_BSTR, "BSTR:a\\u0000"},
        {"string to bytes", [] { return stringVariant(u"a\u4E2D"); }, VT_ARRAY | VT_UI1,
         "BYTES:61 00 2D 4E"},
        {"no bytes to string", [] { return bytesVariant({}); }, VT_BSTR, "BSTR:"},
        {"Boolean to bytes", [] { return booleanVariant(true); }, VT_ARRAY | VT_UI1, "fail"},
        {"integer to bytes", [] { return integerVariant(1); }, VT_ARRAY | VT_UI1, "fail"},
        {"object to string",
         [] {
             OwnedVariant object;
             object.value.vt = VT_DISPATCH;
             // The variant holds the component's reference, and its destructor releases it through
             // VariantClear.
             object.value.pdispVal = createRegExpComponent();
             return object;
         },
         VT_BSTR, "fail"},
    };
    for (const Conversion& row : table) {
        OwnedVariant source = row.source();
        // Starting as I4:99 makes it visible whether a refused conversion left the destination
        // untouched.
        OwnedVariant destination = integerVariant(99);
        // Flags 0 asks for the default conversion rules.
        HRESULT result = VariantChangeType(&destination.value, &source.value, 0, row.target);
        if (row.expected == "fail") {
            EXPECT_TRUE(FAILED(result)) << row.what;
            // A refused conversion leaves the destination as it was.
            EXPECT_EQ(describe(destination.value), "I4:99") << row.what;
        } else {
            EXPECT_EQ(result, S_OK) << row.what;
            EXPECT_EQ(describe(destination.value), row.expected) << row.what;
        }
    }
}

TEST(VariantChangeType, ConvertsInPlace) {
    // Bytes '1',0,'5',0 are the UTF-16 text "15", which then converts to the real 15.
    OwnedVariant variant = bytesVariant({"1\0"
                                         "5\0",
                                         4});
    // Source and destination are the same variant, so the conversion must read it before replacing
    // it.
    ASSERT_EQ(VariantChangeType(&variant.value, &variant.value, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(&variant.value, &variant.value, 0, VT_R8), S_OK);
    EXPECT_EQ(describe(variant.value), "R8:15");
}

TEST(VariantCopy, CopiesAreIndependent) {
    // The view of the literal excludes its NUL, so the array holds two bytes.
    OwnedVariant bytes = bytesVariant("xy");
    OwnedVariant text = stringVariant(u"ab");
    OwnedVariant bytesCopy;
    // textCopy starts as an integer, so VariantCopy must replace existing contents.
    OwnedVariant textCopy = integerVariant(1);
    ASSERT_EQ(VariantCopy(&bytesCopy.value, &bytes.value), S_OK);
    ASSERT_EQ(VariantCopy(&textCopy.value, &text.value), S_OK);
    // Writing through the originals after copying shows the copies have their own storage: they
    // still read "xy" as 78 79 and "ab".
    static_cast<char*>(bytes.value.parray->pvData)[0] = 'z';
    text.value.bstrVal[0] = u'z';
    EXPECT_EQ(describe(bytesCopy.value), "BYTES:78 79");
    EXPECT_EQ(describe(textCopy.value), "BSTR:ab");
}

TEST(VariantCopy, SharesAnObjectByOneMoreReference) {
    OwnedVariant object;
    object.value.vt = VT_DISPATCH;
    object.value.pdispVal = createRegExpComponent();
    {
        OwnedVariant copy;
        ASSERT_EQ(VariantCopy(&copy.value, &object.value), S_OK);
        EXPECT_EQ(copy.value.pdispVal, object.value.pdispVal);
        // AddRef returns the new count: one each for object and copy plus this probe gives 3, and
        // Release undoes the probe.
        EXPECT_EQ(object.value.pdispVal->AddRef(), 3u);
        object.value.pdispVal->Release();
    }
    // The copy's destructor released its reference at the end of the scope, so the probe now gives
    // 2.
    EXPECT_EQ(object.value.pdispVal->AddRef(), 2u);
    object.value.pdispVal->Release();
}

TEST(VariantClear, EmptiesEveryKind) {
    OwnedVariant kinds[] = {stringVariant(u"text"), bytesVariant("ab"), integerVariant(3)};
    for (OwnedVariant& variant : kinds) {
        EXPECT_EQ(VariantClear(&variant.value), S_OK);
        // The destructors later find nothing left to release.
        EXPECT_EQ(variant.value.vt, VT_EMPTY);
    }
}

TEST(AutomationStrings, KeepTheirLengthAndEmbeddedNuls) {
    // The explicit length keeps the embedded NUL, so the length is 3 units, not 1.
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    // One past the stated length a terminating NUL is still written.
    EXPECT_EQ(text[3], 0); // terminated all the same
    SysFreeString(text);
    // A null BSTR counts as an empty string.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    BSTR copied = SysAllocString(u"abc");
    EXPECT_EQ(SysStringLen(copied), 3u);
    SysFreeString(copied);
}

TEST(AutomationArrays, AreNotDestroyedWhileAccessed) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    // Asking for 4-byte integer elements returns null; only VT_UI1 is accepted here.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 4), nullptr); // bytes only
    void* data = nullptr;
    // While the data is accessed the array is locked: destroying and resizing both fail with
    // DISP_E_ARRAYISLOCKED, and destruction succeeds once it is unlocked.
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    // Element count first, then lower bound: two elements from index 0.
    SAFEARRAYBOUND bound{2, 0};
    EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(array);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(AutomationArrays, ShrinkAndGrowKeepingTheirElements) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    std::memcpy(array->pvData, "abcd", 4);
    SAFEARRAYBOUND shorter{2, 0};
    ASSERT_EQ(SafeArrayRedim(array, &shorter), S_OK);
    EXPECT_EQ(array->rgsabound[0].cElements, 2u);
    SAFEARRAYBOUND longer{5, 0};
    ASSERT_EQ(SafeArrayRedim(array, &longer), S_OK);
    // Shrinking to 2 keeps "ab"; growing to 5 keeps them and zero-fills the three new bytes
    // instead of bringing "cd" back.
    EXPECT_EQ(std::string(static_cast<const char*>(array->pvData), 5), std::string("ab\0\0\0", 5));
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

// Arrays of a page's size reuse the memory of those freed before them: whatever was written
// there must not show through in a new array, nor in elements that an array grows by.
TEST(AutomationArrays, StartZeroedInMemoryUsedBefore) {
    // Each of 16 bytes and 3 << 20 = 3,145,728 bytes runs three rounds, so later rounds may be
    // handed memory that earlier rounds filled with 0xFF.
    for (const ULONG size : {ULONG(16), ULONG(3) << 20}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 3; ++round) {
            SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, size);
            ASSERT_NE(array, nullptr);
            const auto* bytes = static_cast<const unsigned char*>(array->pvData);
            EXPECT_EQ(std::count(bytes, bytes + size, 0), std::ptrdiff_t(size));
            std::memset(array->pvData, 0xFF, size);
            // Halve then restore the size: the kept half still holds 0xFF while the regrown half
            // must read zero, e.g. for 16 bytes, 8 of 0xFF then 8 zeros.
            SAFEARRAYBOUND shorter{size / 2, 0};
            ASSERT_EQ(SafeArrayRedim(array, &shorter), S_OK);
            SAFEARRAYBOUND again{size, 0};
            ASSERT_EQ(SafeArrayRedim(array, &again), S_OK);
            // Reread the pointer because resizing may move the data.
            bytes = static_cast<const unsigned char*>(array->pvData);
            EXPECT_EQ(std::count(bytes, bytes + size / 2, 0xFF), std::ptrdiff_t(size / 2));
            EXPECT_EQ(std::count(bytes + size / 2, bytes + size, 0),
                      std::ptrdiff_t(size - size / 2));
            // Refilling with 0xFF before destruction leaves dirty memory for the next round to
            // detect.
            std::memset(array->pvData, 0xFF, size);
            EXPECT_EQ(SafeArrayDestroy(array), S_OK);
        }
    }
}

} // namespace
