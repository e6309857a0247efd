#pragma once

// Picture files as the drawing library reads and writes them, and the
// choices made from their names. Files are
// opened by the bytes their path names on disk, so names that are not UTF-8
// work. Reading is refused for anything but a regular file (a pipe would
// block the painting thread) and for pictures that would decode to more than
// kGXMaxDecodedBytes. Writing goes through a temporary file that replaces
// the target only once every byte is there.

#include "Guid.h"
#include "WinTypes.h"

#include <QSize>
#include <QtGlobal>
#include <memory>

class CAtlString;
class QByteArray;
class QFile;
class QImage;
class QImageReader;
class QPixmap;
class QTransform;

// A picture of 8192 x 8192 pixels at four bytes a pixel.
constexpr qint64 kGXMaxDecodedBytes = qint64(256) << 20;

class GXImageFileReader {
public:
    explicit GXImageFileReader(const CAtlString& path);
    ~GXImageFileReader();
    GXImageFileReader(const GXImageFileReader&) = delete;
    GXImageFileReader& operator=(const GXImageFileReader&) = delete;

    bool canRead() const;
    // The next picture; null at the end, on a decoding error and for a
    // picture above the ceiling.
    QImage read();
    bool jumpToImage(int index);
    // The index of the picture read last; -1 before the first.
    int currentImageNumber() const;
    // The delay of the picture read last, in milliseconds.
    int nextImageDelay() const;

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QImageReader> m_reader;
    QSize m_gifScreen;
};

// False, with an existing file left as it was, when anything fails.
bool GXWriteImageFile(const CAtlString& path, const QByteArray& bytes);

// Whether the file name's suffix is exactly "gif" or "GIF".
bool GXHasGifSuffix(const CAtlString& path);
// The text after the last "." of the path, upper-cased; false without one.
bool GXExtensionFormat(const CAtlString& path, QByteArray& format);
// The format a GXImage saves in: by the encoder when there is one, else by
// the extension. False without a "." in the path.
bool GXSaveFormat(const CAtlString& path, const GUID* encoder, QByteArray& format);
// Encodes the picture in memory and writes it only when that worked: S_OK
// or E_FAIL.
HRESULT GXSavePicture(const QPixmap& picture, const CAtlString& path, const QByteArray& format);
HRESULT GXSavePicture(const QImage& picture, const CAtlString& path, const QByteArray& format);
// The rotation and mirroring of a rotate-flip type; the identity for values
// outside 0 to 7. Qt moves the transformed picture back to the origin.
QTransform GXRotateFlipTransform(int type, int width);
