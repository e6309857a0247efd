#pragma once

// Registers the installation library's parts with the gallery store's hooks
// (the downloader's signal proxy, the default installation manifest, the
// online entries and their addresses, the saved web sites). Every
// program that downloads calls it once before CGallery::Initialize; the
// other hooks are kept.
void RegisterGalleryInstallHooks();
