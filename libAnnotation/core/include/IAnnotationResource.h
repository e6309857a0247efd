#pragma once

// The host's icons and cursors. The host places its provider in
// pAnnotationResource_G before any page object draws; while it is empty no
// icon, tag or button mark is drawn, link page numbers stay as the caller
// set them and no tool cursor is set. Nothing in the library implements it.
// Operations stand in the order of their virtual slots; the libraries above
// insert theirs where they belong.

#include "CAtlString.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXGraphicsContext;
class GXImage;

class IAnnotationResource {
public:
    typedef boost::shared_ptr<GXGraphicsContext> Context;

    virtual ~IAnnotationResource() = default;

    virtual HRESULT DrawTag(
        const CAtlString& id, const Context& gc, const RectF& selection, float rotation, float scale)
        = 0;
    virtual HRESULT DrawWebLinkIcon(const Context& gc, const RectF& rect) = 0;
    // Links to pages and page commands.
    virtual HRESULT DrawPageLinkIcon(const Context& gc, const RectF& rect) = 0;
    virtual HRESULT DrawFileLinkIcon(const Context& gc, const RectF& rect) = 0;
    virtual HRESULT DrawSoundIcon(const Context& gc, const RectF& rect) = 0;
    // 16 by 16 marks over the context-menu button.
    virtual HRESULT DrawLockIcon(const Context& gc, const RectF& rect) = 0;
    virtual HRESULT DrawClonerIcon(const Context& gc, const RectF& rect) = 0;
    virtual HRESULT DrawDisguiseIcon(const Context& gc, const RectF& rect) = 0;
    // S_OK with the number filled; the caller sets 1 first.
    virtual HRESULT GetPageNumberForLink(const CAtlString& link, long index, long* pageNumber) = 0;
    virtual HRESULT DrawInformationIcon(const Context& gc, const RectF& rect) = 0;
    virtual HRESULT SetToolCursor(int cursor) = 0;
    // The ruler's flip button, drawn in a 16 by 16 square.
    virtual boost::shared_ptr<GXImage> GetFlipButtonImage() = 0;
    // The connector's disconnect button, 24 by 24 page units.
    virtual HRESULT DrawDisconnectButton(const Context& gc, const RectF& rect) = 0;
    // A picture by name (the browser object's buttons); empty when unknown.
    virtual boost::shared_ptr<GXImage> GetImage(const CAtlString& name) { return {}; }
    // The picture a download placeholder shows while its content comes.
    virtual boost::shared_ptr<GXImage> GetDownloadPlaceholderImage() { return {}; }
    // The picture in the middle of a learning-object tile, and the mark
    // drawn in its link square; empty and nothing by default.
    virtual boost::shared_ptr<GXImage> GetLearningObjectImage() { return {}; }
    virtual void DrawLearningObjectMark(const Context& gc, RectF rect) { }
    // A 2-D graph's view (zoom, pan) or drawer settings changed.
    virtual void OnGraphViewChanged() { }
    // Flash content: the generic picture of a movie; the message about a
    // missing player (code 0) or one older than version 9 (code 9); the
    // picture drawn where no player can show a movie.
    virtual boost::shared_ptr<GXBitmap> GetGenericFlashBitmap() { return {}; }
    virtual void ShowFlashPlayerMessage(int code) { }
    virtual boost::shared_ptr<GXImage> GetFlashPlaceholderBitmap() { return {}; }
    // The response system's panel picture.
    virtual boost::shared_ptr<GXBitmap> GetVoxtalFlashBitmap() { return GetGenericFlashBitmap(); }
};

// Empty until the host sets it.
extern boost::shared_ptr<IAnnotationResource> pAnnotationResource_G;
