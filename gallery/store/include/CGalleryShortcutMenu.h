#pragma once

// Which commands of a shortcut menu over gallery objects are shown, enabled
// or disabled. The caller names the view (the context), the object the view
// shows (the target, usually the current folder), the selection and three
// flags; the constructor settles all 22 item states and the caller builds
// its menu from them. The slots are fixed by number; the commands behind
// them and their texts are the caller's.
//
// The three flags:
//  - allowEdit lets items 6 and 7 be enabled;
//  - writeReadOnly counts content without an organization or with a
//    read-only one as writable (for callers that may change such content),
//    and enables items 7 and 11 for a saved web site;
//  - themes enables the theme items 18 to 21.
//
// Build it under the gallery lock: it reads the selected nodes, their
// folders and organizations, and the team-content records.

#include "CAtlArray.h"

#include <cstdint>

class CGalleryActivity;
class CGalleryObject;

class CGalleryShortcutMenu {
public:
    enum eGalleryShortcutMenuItemState : uint32_t {
        eGalleryShortcutMenuItemStateEnabled = 0,
        eGalleryShortcutMenuItemStateDisabled = 1,
        // Enabled, and the menu's default command.
        eGalleryShortcutMenuItemStateDefault = 2,
        eGalleryShortcutMenuItemStateHidden = 4,
    };

    enum eGalleryShortcutMenuContext : uint32_t {
        // No menu: every item stays hidden.
        eGalleryShortcutMenuContextNone = 0,
        // The list of a folder's contents; offers the theme items of a theme.
        eGalleryShortcutMenuContextBrowse = 1,
        // Search results: folders can be opened, nothing deleted.
        eGalleryShortcutMenuContextSearchResults = 2,
        // The gallery tree: repositories, the theme folder, saved web sites
        // and top-level folders.
        eGalleryShortcutMenuContextTree = 3,
    };

    static constexpr int ItemCount = 22;

    // Copies the target (may be null) and the selection (no null entries),
    // in the caller's order, and computes every item state.
    CGalleryShortcutMenu(eGalleryShortcutMenuContext context, CGalleryObject* target,
        CAtlArray<CGalleryObject*>& selection, bool allowEdit, bool writeReadOnly, bool themes);
    CGalleryShortcutMenu(const CGalleryShortcutMenu& other);
    CGalleryShortcutMenu& operator=(const CGalleryShortcutMenu&) = delete;

    // True for the two enabled states, false for every other value.
    static bool IsItemStateEnabled(eGalleryShortcutMenuItemState state);

    // The state of slot 0 to 21; hidden for any other number.
    eGalleryShortcutMenuItemState GetItemState(int item) const;

    // The parent folder of the first selected object; null when it has none
    // or nothing is selected.
    CGalleryActivity* GetCommonParent() const { return m_pCommonParent; }
    CGalleryObject* GetTarget() const { return m_pTarget; }
    const CAtlArray<CGalleryObject*>& GetSelection() const { return m_selection; }
    eGalleryShortcutMenuContext GetContext() const { return m_eContext; }

private:
    eGalleryShortcutMenuItemState& state(int item);
    void Compute(bool allowEdit, bool writeReadOnly, bool themes);

    // The member order is fixed: the theme slots 18 to 21 come last.
    eGalleryShortcutMenuItemState m_eItemStates[18];
    CGalleryActivity* m_pCommonParent = nullptr;
    CGalleryObject* m_pTarget = nullptr;
    CAtlArray<CGalleryObject*> m_selection;
    eGalleryShortcutMenuContext m_eContext = eGalleryShortcutMenuContextNone;
    eGalleryShortcutMenuItemState m_eThemeItemStates[4];
};
