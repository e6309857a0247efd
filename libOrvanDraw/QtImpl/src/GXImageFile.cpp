/*
 * Reads, encodes and writes picture files for the image classes. Reading goes through
 * GXImageFileReader, which refuses pictures whose decoded size exceeds kGXMaxDecodedBytes. For
 * saving, GXSaveFormat picks the format, GXSavePicture encodes the picture in memory, and
 * GXWriteImageFile puts the bytes in place with a final Commit. GXRotateFlipTransform stands apart
 * and only builds a matrix.
 */
#include "GXImageFile.h"

#include "CAtlString.h"
#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CStreamFactory.h"
#include "GXEnums.h"
#include "GXImage.h"
#include "PathNameFunctions.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTransform>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Encodes into memory first, so a picture that cannot be encoded never touches the file at path.
// The quality of -1 selects Qt's default.
template <class Picture>
HRESULT savePicture(const Picture& picture, const CAtlString& path, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format.constData(), -1))
        return E_FAIL;
    buffer.close();
    return GXWriteImageFile(path, bytes) ? S_OK : E_FAIL;
}

// Qt's GIF reader reports the size of the first frame, but decodes every
// frame at the size of the logical screen, which the header holds.
QSize gifScreenSize(QFile* file)
{
    // peek leaves the file position alone, so the image reader still starts at the first byte.
    const QByteArray header = file ? file->peek(10) : QByteArray();
    if (header.size() < 10 || !header.startsWith("GIF8"))
        return QSize();
    // Joins two bytes, low one first: 0x40 and 0x01 give 64 + 256 = 320. The uchar cast keeps
    // bytes above 127 from turning negative.
    const auto word = [&header](int at) { return uchar(header[at]) | uchar(header[at + 1]) << 8; };
    return QSize(word(6), word(8));
}

// Reckons four bytes a pixel, in 64 bits: 30000 x 30000 needs 3,600,000,000 bytes, more than an
// int holds. An unknown size passes here, which is why read() checks the decoded image too.
bool tooLarge(const QSize& size)
{
    return size.isValid() && qint64(size.width()) * size.height() * 4 > kGXMaxDecodedBytes;
}

} // namespace

// If the file does not open, m_reader stays null and the methods answer with a null image, false,
// -1 or 0.
GXImageFileReader::GXImageFileReader(const CAtlString& path)
    : m_file(CFileManipulator::OpenRegularFile(COrvanFilePath(path)))
    , m_reader(m_file ? new QImageReader(m_file.get()) : nullptr)
    , m_gifScreen(gifScreenSize(m_file.get()))
{
}

// The reader goes before the file it reads.
GXImageFileReader::~GXImageFileReader()
{
    m_reader.reset();
}

bool GXImageFileReader::canRead() const
{
    return m_reader && m_reader->canRead();
}

QImage GXImageFileReader::read()
{
    if (!m_reader || tooLarge(m_gifScreen) || tooLarge(m_reader->size()))
        return QImage();
    QImage image = m_reader->read();
    // Readers that cannot tell the size in advance are checked afterwards.
    if (image.sizeInBytes() > kGXMaxDecodedBytes)
        return QImage();
    return image;
}

bool GXImageFileReader::jumpToImage(int index)
{
    return m_reader && m_reader->jumpToImage(index);
}

// The -1 without a reader suits GXImage::SelectActiveFrame, which adds one to get the next frame
// to read.
int GXImageFileReader::currentImageNumber() const
{
    return m_reader ? m_reader->currentImageNumber() : -1;
}

int GXImageFileReader::nextImageDelay() const
{
    return m_reader ? m_reader->nextImageDelay() : 0;
}

bool GXWriteImageFile(const CAtlString& path, const QByteArray& bytes)
{
    // Must come before the casts to unsigned int below, which could cut off a larger size.
    if (bytes.size() > INT_MAX)
        return false;
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(COrvanFilePath(path));
    if (!stream)
        return false;
    unsigned int written = 0;
    // A short write counts as a failure even when Write itself reports success.
    if (FAILED(stream->Write(bytes.constData(), static_cast<unsigned int>(bytes.size()), &written))
        || written != static_cast<unsigned int>(bytes.size()))
        return false; // released without Commit: the old file stays
    return SUCCEEDED(stream->Commit(0));
}

bool GXHasGifSuffix(const CAtlString& path)
{
    // Without a slash ReverseFind gives -1, so Mid(0) keeps the whole path. Looking for the dot in
    // the name alone keeps a folder such as "a.gif/" from counting.
    const CAtlString name = path.Mid(path.ReverseFind(L'/') + 1);
    const int dot = name.ReverseFind(L'.');
    if (dot < 0)
        return false;
    const CAtlString suffix = name.Mid(dot + 1);
    return suffix == L"gif" || suffix == L"GIF";
}

bool GXExtensionFormat(const CAtlString& path, QByteArray& format)
{
    const int dot = path.ReverseFind(L'.');
    if (dot < 0)
        return false;
    CAtlStringA extension(path.Mid(dot + 1).GetString());
    extension.MakeUpper();
    format = QByteArray(extension.GetString(), extension.GetLength());
    return true;
}

// A given encoder outranks the suffix: "a.png" with CLSID_ImageJPG is saved as JPG, and an
// unlisted encoder means PNG. The path needs a dot in either case.
bool GXSaveFormat(const CAtlString& path, const GUID* encoder, QByteArray& format)
{
    if (path.ReverseFind(L'.') < 0)
        return false;
    if (!encoder)
        return GXExtensionFormat(path, format);
    if (*encoder == CLSID_ImageBMP)
        format = "BMP";
    else if (*encoder == CLSID_ImageJPG)
        format = "JPG";
    else if (*encoder == CLSID_ImageGIF)
        format = "GIF";
    else
        format = "PNG";
    return true;
}

HRESULT GXSavePicture(const QPixmap& picture, const CAtlString& path, const QByteArray& format)
{
    return savePicture(picture, path, format);
}

HRESULT GXSavePicture(const QImage& picture, const CAtlString& path, const QByteArray& format)
{
    return savePicture(picture, path, format);
}

// Unlisted types give the identity. GXImage applies the result with QPixmap::transformed, which
// shifts the picture back to the origin, so plain mirroring needs no offset.
QTransform GXRotateFlipTransform(int type, int width)
{
    QTransform transform;
    // Later calls act on points first: 5 to 7 rotate, then mirror.
    switch (type) {
    case GXRotate90FlipNone:
        transform.rotate(90);
        break;
    case GXRotate180FlipNone:
        transform.rotate(180);
        break;
    case GXRotate270FlipNone:
        transform.rotate(270);
        break;
    case GXRotateNoneFlipX:
        transform.scale(-1, 1);
        break;
    // With width 100 and a turn of 90, point (10, 0) goes to (0, 10), then (100, 10), then (-100,
    // 10).
    case GXRotate90FlipX:
    case GXRotate180FlipX:
    case GXRotate270FlipX:
        transform.scale(-1, 1);
        transform.translate(width, 0);
        transform.rotate(type == GXRotate90FlipX ? 90 : type == GXRotate180FlipX ? 180 : 270);
        break;
    default:
        break;
    }
    return transform;
}
