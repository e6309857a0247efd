#pragma once

// Registers the browse view's browse thread, search results, search
// history, display resources, browse layout and theme folder with the
// gallery store's hooks. Every program calls it once before CGallery::Initialize, as does
// every test that wants the real classes; the store's other hooks are kept.
void RegisterGalleryBrowseHooks();
