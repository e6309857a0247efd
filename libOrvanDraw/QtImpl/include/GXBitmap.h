#pragma once

// A picture held as a QImage, for drawing into through a drawing context or
// editing pixel by pixel. New bitmaps are 32-bit premultiplied ARGB filled
// with transparent black.

#include "Color.h"
#include "GXImage.h"

class GXGraphicsContext;
class QIcon;
class QImage;

// The locked pixels of a bitmap.
struct GXBitmapData {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int32_t Stride = 0;
    int32_t PixelFormat = 0;
    void* Scan0 = nullptr;
};

class GXBitmap : public GXImage {
public:
    GXBitmap(int width, int height);
    // The context and the pixel format are not used.
    GXBitmap(int width, int height, const boost::shared_ptr<GXGraphicsContext>& context);
    GXBitmap(int width, int height, int pixelFormat);
    // In the file's own format; a null image when it cannot be read.
    GXBitmap(const CAtlString& path, bool unused);
    explicit GXBitmap(const QPixmap& pixmap);
    // The icon at 32 x 32 pixels.
    explicit GXBitmap(QIcon* icon);
    // Loading from resources and streams is not supported: no picture.
    GXBitmap(HINSTANCE instance, const wchar_t* name);
    explicit GXBitmap(IStream* stream);

    static boost::shared_ptr<GXBitmap> FromPixmap(const QPixmap& pixmap);

    ~GXBitmap() override;

    // The format always follows the path's extension; the encoder is not
    // used. Otherwise as GXImage::Save.
    HRESULT Save(const CAtlString& path, const GUID* encoder) override;
    HRESULT Save(IStream* stream, const GUID* encoder) override;
    HRESULT Save(IStream* stream, const GUID* encoder, const GXEncoderParameters* parameters) override;
    HRESULT SaveAdd(const boost::shared_ptr<GXImage>& other, const GXEncoderParameters* parameters) override;
    HRESULT SaveAdd(const GXEncoderParameters* parameters) override;
    UINT GetWidth() override;
    UINT GetHeight() override;
    float GetHorizontalResolution() override;
    HRESULT GetBounds(RectF* bounds, eGXUnit* unit) override;
    int GetPixelFormat() override;
    UINT GetFrameDimensionsCount() override;
    HRESULT GetFrameDimensionsList(GUID* dimensions, unsigned int count) override;
    UINT GetFrameCount(const GUID* dimension) override;
    HRESULT SelectActiveFrame(const GUID* dimension, unsigned int index) override;
    UINT GetPropertyItemSize(unsigned int id) override;
    HRESULT GetPropertyItem(unsigned int id, unsigned int size, GXPropertyItem* item) override;
    HRESULT RotateFlip(eGXRotateFlipType type) override;
    HRESULT GetRawFormat(GUID* format) override;
    int GetPaletteSize() override;
    HRESULT GetPalette(GXColorPalette* palette, int size) override;
    // Bitmaps are not cloned: always empty.
    boost::shared_ptr<GXImage> Clone() const override;
    // A new pixmap of the picture on every call, valid until the next call
    // or the bitmap's end.
    QPixmap* GetRawImage() const override;
    // The QImage, so a drawing context can paint into the bitmap.
    QPaintDevice* GetRawDevice() const override;

    // The pixel as stored (premultiplied for new bitmaps). E_INVALIDARG for
    // a null output or a pixel outside the picture.
    virtual HRESULT GetPixel(int x, int y, Color* color) const;
    // E_INVALIDARG for a pixel outside the picture.
    virtual HRESULT SetPixel(int x, int y, const Color& color);
    virtual HRESULT GetHBITMAP(const Color& background, void** bitmap);
    virtual HRESULT GetHICON(QIcon** icon);
    // Only the whole picture can be locked (E_NOTIMPL for a smaller
    // rectangle). The scan lines are the QImage's own, in its format, and
    // writable.
    virtual HRESULT LockBits(const RectF* rect, unsigned int flags, int pixelFormat, GXBitmapData* data);
    virtual HRESULT UnlockBits(GXBitmapData* data);
    virtual HRESULT SetPalette(const GXColorPalette* palette);

private:
    std::unique_ptr<QImage> m_image;
    mutable std::unique_ptr<QPixmap> m_rawPixmap;
};
