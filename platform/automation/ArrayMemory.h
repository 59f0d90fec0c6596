#pragma once

#include <cstddef>

// Memory for the elements of byte arrays. The large ones are a page's text in UTF-16, made
// for each rule that reads the page and freed after it; a freed large block is kept for the
// next array that fits it, so that each page does not fault in megabytes of fresh memory.

struct ArrayBlock {
    void* data = nullptr;
    std::size_t capacity = 0;
};

// A block of at least `size` bytes (one at least), the first `size` of them zero; null data
// when out of memory.
ArrayBlock takeArrayBlock(std::size_t size);
// Tells AddressSanitizer that the array in `block` now ends after `size` bytes, so that
// reading past its end is caught as before; nothing in other builds.
void markArrayEnd(const ArrayBlock& block, std::size_t size);
// Frees `block` or keeps it for a later take; a block with null data does nothing.
void giveBackArrayBlock(ArrayBlock block);
