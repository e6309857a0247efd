#pragma once

// The pen-tray family's delegates: the host's tool changes (a pen selected,
// no tool, the eraser) and the subscriptions to them. The pen-tray event
// manager is the holder.

#include "CAtlString.h"
#include "CBoardIDData.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"
#include "CRGBColour.h"

namespace PenTray_namespace {

// flash id, stroke colour, thickness, fill colour, opacity, board identifiers
class COnPenSelectDelegate
    : public CFlashDelegate<void(int, CRGBColour, int, CRGBColour, int, CBoardIDData)> { };
// flash id, board identifiers
class COnNoToolDelegate : public CFlashDelegate<void(int, CBoardIDData)> { };
class COnEraserDelegate : public CFlashDelegate<void(int, CBoardIDData)> { };
// flash id, event name
class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
class COnUnsubscribeDelegate : public CFlashSubscriptionDelegate { };

} // namespace PenTray_namespace

class CPenTrayDelegates {
public:
    CPenTrayDelegates() = default;
    CPenTrayDelegates(const CPenTrayDelegates&) = delete;
    CPenTrayDelegates& operator=(const CPenTrayDelegates&) = delete;

    PenTray_namespace::COnPenSelectDelegate OnPenSelect;
    PenTray_namespace::COnNoToolDelegate OnNoTool;
    PenTray_namespace::COnEraserDelegate OnEraser;
    PenTray_namespace::COnSubscribeDelegate OnSubscribe;
    PenTray_namespace::COnUnsubscribeDelegate OnUnsubscribe;
};
