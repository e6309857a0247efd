#pragma once

// The drag-and-drop family's delegates: the content's subscriptions to the
// host's drag events, the host's drag events (enter, drop, leave, over) and
// the content's requests (start a drag of data or of a screen capture, name
// a data type it takes). The drag-and-drop event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"
#include "WinGeometry.h"

namespace DragAndDrop_namespace {

// flash id, event name
class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
class COnUnsubscribeDelegate : public CFlashSubscriptionDelegate { };
// flash id, data, data type
class CDragDropEnterDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
class CDragDropDropDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
class CDoDragDropDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
// flash id, capture area as the content wrote it
class CDoDragScreenCaptureDelegate : public CFlashDelegate<void(int, tagRECT)> { };
// flash id
class CDragDropLeaveDelegate : public CFlashDelegate<void(int)> { };
// flash id, x, y
class CDragDropOverDelegate : public CFlashDelegate<void(int, int, int)> { };
// flash id, data type
class CSupportedTypeDelegate : public CFlashDelegate<void(int, CAtlString)> { };

} // namespace DragAndDrop_namespace

class CDragAndDropDelegates {
public:
    CDragAndDropDelegates() = default;
    CDragAndDropDelegates(const CDragAndDropDelegates&) = delete;
    CDragAndDropDelegates& operator=(const CDragAndDropDelegates&) = delete;

    DragAndDrop_namespace::COnSubscribeDelegate OnSubscribe;
    DragAndDrop_namespace::COnUnsubscribeDelegate OnUnsubscribe;
    DragAndDrop_namespace::CDragDropEnterDelegate DragDropEnter;
    DragAndDrop_namespace::CDragDropDropDelegate DragDropDrop;
    DragAndDrop_namespace::CDoDragDropDelegate DoDragDrop;
    DragAndDrop_namespace::CDoDragScreenCaptureDelegate DoDragScreenCapture;
    DragAndDrop_namespace::CDragDropLeaveDelegate DragDropLeave;
    DragAndDrop_namespace::CDragDropOverDelegate DragDropOver;
    DragAndDrop_namespace::CSupportedTypeDelegate SupportedType;
};
