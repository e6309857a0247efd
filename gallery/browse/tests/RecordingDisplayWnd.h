/*
 * Each override turns one notification into a Call appended to a shared vector, so a test can
 * compare names, arguments and order afterwards. The overrides go through add, which stores the
 * name and returns the new entry for them to fill in; fields a notification does not set keep
 * their defaults.
 */
#pragma once

// A host window for display tests: records every notification in order.

#include "CGalleryObject.h"
#include "IGalleryDisplayWnd.h"

#include <string>
#include <vector>

namespace browsetest {

class RecordingDisplayWnd : public IGalleryDisplayWnd {
public:
    struct Call {
        std::string name;
        // A bare pointer stored as passed; recording it does not keep the object alive.
        CGalleryObject* object = nullptr;
        RectF rect;
        PointF point;
        bool flag = false;
        CAtlString url;
    };

    void NotifyInvalidate(RectF rect) override { add("Invalidate").rect = rect; }
    void NotifyOpenFolder(CGalleryObject* folder) override { add("OpenFolder").object = folder; }
    void NotifyOpenItem(CGalleryObject* item) override { add("OpenItem").object = item; }
    void NotifyContextMenu(const PointF& point, CGalleryObject* object) override
    {
        Call& call = add("ContextMenu");
        call.point = point;
        call.object = object;
    }
    void NotifyItemSelection(CGalleryObject* object) override { add("ItemSelection").object = object; }
    void NotifyHyperlinkHover(bool over) override { add("HyperlinkHover").flag = over; }
    void NotifyHyperlinkClick(const CAtlString& url, const CAtlString&) override
    {
        // The second string is dropped, so a test cannot check it from the record.
        add("HyperlinkClick").url = url;
    }
    void NotifyEditTitle(CGalleryObject* object, const RectF& titleRect) override
    {
        Call& call = add("EditTitle");
        call.object = object;
        call.rect = titleRect;
    }
    void NotifyChangeLayout() override { add("ChangeLayout"); }

    std::vector<Call> calls;

private:
    Call& add(const char* name)
    {
        // The returned reference points into calls and may dangle after the next push_back, so
        // callers fill it in at once.
        calls.push_back(Call());
        calls.back().name = name;
        return calls.back();
    }
};

} // namespace browsetest
