#pragma once

// The folder that gathers every theme item of all collections. The browse
// view implements it; the facade owns it.

class CGalleryObject;

class IGalleryThemeFolder {
public:
    virtual ~IGalleryThemeFolder() = default;
    virtual CGalleryObject* GetGalleryObject() = 0;
    virtual void CollectGalleryObjects() = 0;
};
