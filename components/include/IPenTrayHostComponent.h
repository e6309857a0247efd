/*
 * The host calls one of the three tool methods with a movie's flashId, and the family's library
 * interface offers a listener list for each of them. Subscriptions use delegates that both sides
 * share, so the host can listen for them here as well as fire them.
 */
#pragma once

// The pen-tray family's host side: the host fires the tool changes.

#include "IGenericBase.h"
#include "PenTrayDelegates.h"

inline constexpr wchar_t UUID_IPenTrayHostComponent[] = L"{2EFDFD40-536B-4ff0-AB5F-95092B7559DB}";

class IPenTrayHostComponent : public virtual IGenericBase {
public:
    using SubscribeListener = PenTray_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = PenTray_namespace::COnUnsubscribeDelegate::Listener;

    // Order matters: stroke and fill share one type, thickness and opacity another, so swapped
    // arguments still compile.
    virtual void OnPenSelect(
        int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity, CBoardIDData ids)
        = 0;
    virtual void OnNoTool(int flashId, CBoardIDData ids) = 0;
    // Like OnNoTool it carries no colours or thickness, only the movie and the board ids.
    virtual void OnEraser(int flashId, CBoardIDData ids) = 0;

    // The same subscription delegates as on the library side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    ~IPenTrayHostComponent() override = default;
};
