#pragma once

// An off-screen picture with a drawing context of its own: callers draw into
// it, copy parts of it onto another context, hand the bitmap on or write it
// to a file. The context paints the bitmap for the store's whole life.

#include "Color.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXGraphicsContext;
class QPainter;

class GXBackingStore {
public:
    // Opaque stores start in a loud pink (0xFFFF1493) so that whatever the
    // caller forgets to paint shows; transparent ones start transparent.
    GXBackingStore(int width, int height, bool transparent);
    GXBackingStore(const GXBackingStore&) = delete;
    GXBackingStore& operator=(const GXBackingStore&) = delete;
    virtual ~GXBackingStore();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    boost::shared_ptr<GXGraphicsContext> GetGraphics() const { return m_graphics; }
    // The store's own bitmap, shared and still being painted: not a copy.
    boost::shared_ptr<GXBitmap> GetOneTimeReadOnlyBitmap() const { return m_bitmap; }
    void ReleaseOneTimeReadOnlyBitmap() { }
    // As GetOneTimeReadOnlyBitmap: the store keeps drawing into it.
    boost::shared_ptr<GXBitmap> Detach() const { return m_bitmap; }

    // Whether a w x h area fits; the position is not used.
    bool CanPaint(int x, int y, int w, int h) const;
    bool CanPaint(float x, float y, float w, float h) const;
    // Transparent black (0) clears to it; any other colour is painted over
    // the content, translucent ones blended.
    void Clear(const Color& color);
    // Draws the part (sx, sy, w, h) of the store unscaled at (x, y) on
    // target, or (sx, sy) to the store's size with wholeStore. Coordinates
    // are truncated toward zero.
    void Render(const boost::shared_ptr<GXGraphicsContext>& target, float x, float y, float w, float h,
        float sx, float sy, bool wholeStore) const;
    // The file format follows the path's extension; a MIME type no encoder
    // serves writes nothing. Without one the extension decides.
    void Save(const wchar_t* path, const wchar_t* mimeType) const;

private:
    boost::shared_ptr<GXBitmap> m_bitmap;
    // Kept beside the context for the composition mode Clear needs.
    boost::shared_ptr<QPainter> m_painter;
    boost::shared_ptr<GXGraphicsContext> m_graphics;
    int m_width = 0;
    int m_height = 0;
    [[maybe_unused]] bool m_transparent = false;
};
