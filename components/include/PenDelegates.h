#pragma once

// The pen family's delegates: the host's pen events (down, move, up), the
// subscriptions to them, and what the content says about the pen input
// (consumed, smoothing). The pen event manager is the holder.

#include "CAtlString.h"
#include "CBoardIDData.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"
#include "CRGBColour.h"

namespace Pen_namespace {

// flash id, x, y, z, colour, thickness, board identifiers
class COnPenDownDelegate
    : public CFlashDelegate<void(int, float, float, float, CRGBColour, int, CBoardIDData)> { };
// flash id, x, y, z, board identifiers
class COnPenMoveDelegate : public CFlashDelegate<void(int, float, float, float, CBoardIDData)> { };
class COnPenUpDelegate : public CFlashDelegate<void(int, float, float, float, CBoardIDData)> { };
// flash id, event name
class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
class COnUnsubscribeDelegate : public CFlashSubscriptionDelegate { };
// flash id, consumed
class CEventConsumedDelegate : public CFlashDelegate<void(int, bool)> { };
// flash id, smooth
class COnSmoothInkDelegate : public CFlashDelegate<void(int, bool)> { };

} // namespace Pen_namespace

class CPenDelegates {
public:
    CPenDelegates() = default;
    CPenDelegates(const CPenDelegates&) = delete;
    CPenDelegates& operator=(const CPenDelegates&) = delete;

    Pen_namespace::COnPenDownDelegate OnPenDown;
    Pen_namespace::COnPenMoveDelegate OnPenMove;
    Pen_namespace::COnPenUpDelegate OnPenUp;
    Pen_namespace::COnSubscribeDelegate OnSubscribe;
    Pen_namespace::COnUnsubscribeDelegate OnUnsubscribe;
    Pen_namespace::CEventConsumedDelegate EventConsumed;
    Pen_namespace::COnSmoothInkDelegate OnSmoothInk;
};
