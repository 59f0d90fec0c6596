#include "platform/memory/LargeBlocks.h"

// Windows gives large pages only to an allocation made for them, with a privilege that
// ordinary accounts lack; a block that already exists keeps its pages.
void preferLargePages(void*, std::size_t) {}
