#pragma once

// A number that changes with every change a reader of the tree could see:
// gallery memory allocated or freed (so no address is reused unseen), a
// cache block taken or dropped, a cache fixed up, and the edits made in
// place (collections, string blocks, a node's metadata). What keeps
// something derived from the tree (the search's word index) compares it
// with the number it was made at. Read and advanced under the gallery lock
// like the tree itself; the counter is atomic so that a stray advance on
// another thread is never lost.

#include <cstdint>

namespace GalleryContentRevision {

uint64_t Current();
void Advance();

} // namespace GalleryContentRevision
