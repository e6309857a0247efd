#pragma once

// One flat listing of the items a gallery object holds: a folder with its
// sub-folders (the same folder of every top-level collection), an
// organization or a whole manifest. Runs on the caller's thread or as the
// gallery's one asynchronous browse, which tells the observers when its
// list is ready.
//
// The run holds the gallery lock while it walks, filters and titles, so a
// reader takes the lock before it reads the list or the title. The
// finished and cancel flags are atomic: another thread polls and sets them
// without the lock.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryThreadBase.h"
#include "IGalleryBrowseThread.h"

#include <atomic>

class CGalleryActivity;
class CGalleryObject;

class CGalleryBrowseThread : public CGalleryThreadBase, public IGalleryBrowseThread {
public:
    CGalleryBrowseThread(CGalleryObject* object, bool notify);
    ~CGalleryBrowseThread() override;

    HRESULT Start(bool synchronous) override { return CGalleryThreadBase::Start(synchronous); }
    void Cancel() override { CGalleryThreadBase::Cancel(); }
    void Join() override { CGalleryThreadBase::Join(); }
    CAtlArray<CGalleryObject*>& GetList() override { return m_list; }

    // Back to the fresh state without an object, under the gallery lock.
    void Reset();
    // Set when the walk is over, before the list is filtered.
    bool IsFinished() const { return m_finished.load(); }
    CAtlString GetTitle() const;
    CGalleryObject* GetObject() const { return m_object; }

    // Appends the items of the folder and its sub-folders; nothing once
    // cancelled.
    void Browse(CGalleryActivity* folder, CAtlArray<CGalleryObject*>& list);

protected:
    HRESULT ThreadProc() override;

private:
    HRESULT walk();
    // Drops an item the list cannot take, and goes on.
    static void append(CAtlArray<CGalleryObject*>& list, CGalleryObject* object);

    std::atomic<bool> m_finished { false };
    CAtlString m_title;
    CGalleryObject* m_object;
    CAtlArray<CGalleryObject*> m_list;
    const bool m_notify;
};
