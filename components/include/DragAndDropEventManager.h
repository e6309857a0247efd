#pragma once

// The drag-and-drop family's manager: the delegates, the component
// (registered while the manager lives) and one CDragAndDropEvent per
// "DragDropListener" registration.

#include "CFlashEventManager.h"
#include "DragAndDropComponent.h"
#include "DragAndDropDelegates.h"
#include "DragAndDropEvent.h"

class CDragAndDropEventManager
    : public CFlashEventManager<CDragAndDropDelegates, CDragAndDropComponent, CDragAndDropEvent> { };
