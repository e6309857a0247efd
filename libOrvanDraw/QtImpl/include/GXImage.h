#pragma once

// A picture read from a file or handed over as a pixmap, with what callers
// need of animated files: the frame count, the delay of each frame and
// frame selection. Held through boost::shared_ptr; a pointer to GXImage may
// point to a GXBitmap.
//
// Results: S_OK, E_INVALIDARG for a null argument, E_FAIL where the picture
// cannot do what is asked, E_NOTIMPL for what is left unimplemented.

#include "CAtlString.h"
#include "GXEnums.h"
#include "Guid.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

class GXImageFileReader;
class IStream;
class QImage;
class QPaintDevice;
class QPixmap;

// Encoders are named by thirteen zero bytes and three letters.
inline constexpr GUID CLSID_ImageTIF = { 0, 0, 0, { 0, 0, 0, 0, 0, 'T', 'I', 'F' } };
inline constexpr GUID CLSID_ImageGIF = { 0, 0, 0, { 0, 0, 0, 0, 0, 'G', 'I', 'F' } };
inline constexpr GUID CLSID_ImageJPG = { 0, 0, 0, { 0, 0, 0, 0, 0, 'J', 'P', 'G' } };
inline constexpr GUID CLSID_ImageBMP = { 0, 0, 0, { 0, 0, 0, 0, 0, 'B', 'M', 'P' } };
inline constexpr GUID CLSID_ImagePNG = { 0, 0, 0, { 0, 0, 0, 0, 0, 'P', 'H', 'G' } };

// The property that holds the frame delays.
constexpr unsigned int GXPropertyTagFrameDelay = 0x5100;

struct GXPropertyItem {
    uint32_t id = 0;
    uint32_t length = 0;
    uint16_t type = 0;
    void* value = nullptr;
};

// Accepted for the interface's sake and never read.
struct GXEncoderParameters {
    UINT Count = 0;
};
struct GXColorPalette {
    UINT Flags = 0;
    UINT Count = 0;
};

class GXImage {
public:
    // No picture and no frames.
    GXImage();
    // A copy of the pixmap; one frame.
    explicit GXImage(const QPixmap& pixmap);
    // Reads the first frame; an unreadable file gives an empty picture and
    // no frames. With ownsFile the file is deleted with the image.
    GXImage(const CAtlString& path, bool ownsFile);
    GXImage(const GXImage&) = delete;
    GXImage& operator=(const GXImage&) = delete;

    // Never empty, also for an unreadable file; never deletes the file.
    static boost::shared_ptr<GXImage> FromFile(const CAtlString& path);

    virtual ~GXImage();

    // E_FAIL without a "." in the path. The format comes from the encoder
    // (BMP, PNG, JPG and GIF by their identifiers, PNG for any other) or,
    // without one, from the extension. Nothing is written, and an existing
    // file is left as it was, when the picture cannot be encoded or the file
    // cannot be written (E_FAIL); GIF is never written.
    virtual HRESULT Save(const CAtlString& path, const GUID* encoder);
    virtual HRESULT Save(IStream* stream, const GUID* encoder);
    virtual HRESULT Save(IStream* stream, const GUID* encoder, const GXEncoderParameters* parameters);
    // Save(path, CLSID_ImageJPG).
    virtual HRESULT ReduceResolutionAndSave(const CAtlString& path, int resolution);
    virtual HRESULT SaveAdd(const boost::shared_ptr<GXImage>& other, const GXEncoderParameters* parameters);
    virtual HRESULT SaveAdd(const GXEncoderParameters* parameters);
    virtual UINT GetWidth();
    virtual UINT GetHeight();
    virtual float GetHorizontalResolution();
    // (0, 0, width, height); the unit is not written.
    virtual HRESULT GetBounds(RectF* bounds, eGXUnit* unit);
    virtual int GetPixelFormat();
    virtual UINT GetFrameDimensionsCount();
    // 1 with nothing written.
    virtual HRESULT GetFrameDimensionsList(GUID* dimensions, unsigned int count);
    virtual UINT GetFrameCount(const GUID* dimension);
    // Makes frame index the picture. An index past the frame count gives
    // E_INVALIDARG; a frame that cannot be read leaves the picture as it was.
    // The frame shown now costs nothing to select again; the next one costs
    // one frame's decoding, an earlier one a reading from the start.
    virtual HRESULT SelectActiveFrame(const GUID* dimension, unsigned int index);
    // 24 for the frame delays, 0 for anything else.
    virtual UINT GetPropertyItemSize(unsigned int id);
    // For the frame delays of an animated picture: item->value becomes a
    // new int64_t array (free it with delete[]) of one delay per frame in
    // hundredths of a second. E_NOTIMPL for any other property and for a
    // picture of one frame.
    virtual HRESULT GetPropertyItem(unsigned int id, unsigned int size, GXPropertyItem* item);
    // Values outside 0 to 7 leave the picture as it is.
    virtual HRESULT RotateFlip(eGXRotateFlipType type);
    virtual HRESULT GetRawFormat(GUID* format);
    virtual int GetPaletteSize();
    virtual HRESULT GetPalette(GXColorPalette* palette, int size);
    // A full copy of the picture as one frame, owning no file.
    virtual boost::shared_ptr<GXImage> Clone() const;
    // The pixmap; null for an image made without one.
    virtual QPixmap* GetRawImage() const;
    virtual QPaintDevice* GetRawDevice() const;

    // Counts the frames of the file and reads their delays. Only files
    // named ".gif" or ".GIF" are taken as animated.
    void SetFrameCount(const CAtlString& path);
    // A copy mirrored left to right, made on the first call and kept: later
    // calls return the same object even when this image changed since.
    boost::shared_ptr<GXImage> GetFlipImage();
    // The same picture with a reader of its own on the same file (frames,
    // delays and the frame shown taken over, no file owned): for a second
    // user of one animation, who selects frames without moving this one's.
    boost::shared_ptr<GXImage> WithOwnReader() const;

private:
    // Sets the frame count and delays as SetFrameCount does, reading from
    // the reader; returns the first frame (null when there is none).
    QImage ReadCountingFrames(GXImageFileReader& reader, const CAtlString& path);

    std::unique_ptr<QPixmap> m_pixmap;
    int m_frameCount = 0;
    std::vector<int> m_frameDelays;
    // An animation's reader, kept open for frame selection.
    std::unique_ptr<GXImageFileReader> m_reader;
    CAtlString m_ownedFile;
    boost::shared_ptr<GXImage> m_flipImage;
    // The file the reader reads, to start it again.
    CAtlString m_path;
    // The frame in the pixmap; -1 when that is not known.
    int m_shownFrame = -1;
};
