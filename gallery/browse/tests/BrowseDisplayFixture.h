#pragma once

// Browse view tests: the display fixture with a link font, lists made from
// gallery objects, and views whose headings are expanded as a user left
// them. Titles are remembered for the whole process, so every test names
// its own.

#include "CGalleryBrowseDisplay.h"
#include "GalleryDisplayFixture.h"

#include <initializer_list>
#include <memory>

namespace browsetest {

class BrowseDisplayFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        resources->LinkFont = new GXFont(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
        CGalleryActivityCollection::CreateInstance(&folderList);
        CGalleryFileCollection::CreateInstance(&fileList);
    }
    void TearDown() override
    {
        view.reset();
        // Only the lists go: the objects are the gallery's.
        CGalleryFileCollection::DeleteInstance(&fileList);
        CGalleryActivityCollection::DeleteInstance(&folderList);
        DisplayFixture::TearDown();
    }

    // A view whose title remembers these headings as expanded.
    CGalleryBrowseDisplay& makeView(
        const wchar_t* title, std::initializer_list<eGalleryFormatInfoCategoryType> expanded)
    {
        CGalleryBrowseDisplay::AddTitle(CAtlString(title));
        for (eGalleryFormatInfoCategoryType type : expanded)
            CGalleryBrowseDisplay::SetCollapsed(CAtlString(title), type, false);
        view.reset(new CGalleryBrowseDisplay(CAtlString(title), boost::shared_ptr<GXBitmap>()));
        view->SetDisplayWnd(&host);
        return *view;
    }

    void fill() { view->SetDisplayInfo(folderList, fileList); }

    // Lays out at width w from the top; returns the content height.
    float layOut(float w)
    {
        SizeF size;
        view->LayoutItems(gc, RectF(0, 0, w, 600), size);
        return size.Height;
    }

    CGalleryFile* picture(CGalleryActivity* folder, const wchar_t* id, const wchar_t* title)
    {
        CGalleryFile* made = item(folder, id, title);
        made->GetMetadata()->SetFormat(L"image/png");
        return made;
    }

    const ItemPtr& at(size_t i) const { return view->GetItems()[i]; }
    CategoryPtr heading(eGalleryFormatInfoCategoryType type) const
    {
        return view->GetCategories()[size_t(view->GetCategoryIndex(type))];
    }

    static const eGalleryFormatInfoCategoryType Folders
        = CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders;
    static const eGalleryFormatInfoCategoryType Pictures
        = CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures;
    static const eGalleryFormatInfoCategoryType Interactive
        = CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive;

    CGalleryActivityCollection* folderList = nullptr;
    CGalleryFileCollection* fileList = nullptr;
    std::unique_ptr<CGalleryBrowseDisplay> view;
};

} // namespace browsetest
