#pragma once

// What the start-up keeps private to the store: a switch for tests that
// makes the start-up's sanity checks fail, so that their clean-up can be
// seen without damaging a manifest in memory.

namespace GalleryStartup {

void SetSanityChecksFail(bool fail);

} // namespace GalleryStartup
