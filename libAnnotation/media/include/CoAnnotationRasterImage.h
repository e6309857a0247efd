#pragma once

// A raster picture on a page (type 6): JPEG, PNG, BMP, GIF (animated too)
// and TIFF. With a working set the object keeps only the file's token and
// asks the working set for the decoded picture; without one it keeps a
// private temporary copy, deleted with the object. Animated GIFs play on a
// Qt timer while the host has registered its redraw advise. Large pictures
// drawn much smaller are drawn from a pre-scaled copy per frame; drawn on a
// device smaller still, from that copy reduced once to the device pixels it
// covers. All of an object's copies stay within MaxCopyBytes.
//
// The download placeholder and the document-camera object derive from it,
// so its members are open to derived classes.

#include "AnnotationTimer.h"
#include "CAnnotationBase.h"
#include "IAnnotation4ActiveContent.h"
#include "IFileBasedAnnotation.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <vector>

class GXImage;
class IRedrawAdvise;

class CoAnnotationRasterImage : public CAnnotationBase,
                                public virtual IAnnotation4ActiveContent,
                                public virtual IFileBasedAnnotation {
public:
    // Image type codes (also property 59).
    enum {
        ImageTypeNone = 0,
        ImageTypeJpeg = 1,
        ImageTypePngOrBitmap = 2,
        ImageTypeGif = 3,
        ImageTypeAnimatedGif = 4,
        ImageTypeTiff = 5,
    };
    // Pictures of more pixels than this are drawn from a pre-scaled copy
    // when drawn at half their size or less (ratios rounded).
    static constexpr float PreScalePixelLimit = 1500000.0f;
    // The pre-scaled copies of one object (an animation has one per frame)
    // take at most this many bytes together; a single copy above it is
    // kept alone.
    static constexpr size_t MaxCopyBytes = size_t(64) << 20;

    explicit CoAnnotationRasterImage(ITempFileManager* workingSet);
    ~CoAnnotationRasterImage() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF update, bool thumbnail, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_RASTERIMAGE; }
    void GoingOutOfScope() override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    bool NeedsLegacySave(XSAVE flavour) const override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;

    // IAnnotation4ActiveContent: a new advise starts the animation, null
    // stops it, the same one again changes nothing.
    void RegisterAppRequest(IRedrawAdvise* advise) override;

    // IFileBasedAnnotation: E_UNEXPECTED without a working set, E_FAIL when
    // the copy could not be made (nothing is left behind).
    HRESULT CreateCopyOfTempFile(COrvanFilePath* out) override;

    // The "image" element; every caller passes -1.
    HRESULT SaveImageToXML(XSAVE flavour, IORVANXMLWriter* writer, int index);
    // The picture to draw into destination: the source, or a cached copy
    // made once for this frame and destination.
    boost::shared_ptr<GXImage> GetPreScaledImage(
        const boost::shared_ptr<GXImage>& source, const RectF& destination);
    // Drops other frames' copies until needed more bytes fit MaxCopyBytes.
    void DropCopiesForRoom(size_t needed);
    // The pre-scaled copy reduced to the whole device pixels destination
    // covers under the context's transform, made once per copy and size,
    // with that pixel rectangle written to onDevice; null where the copy is
    // drawn as it is (a turning transform, a device larger than the copy).
    boost::shared_ptr<GXImage> GetDeviceCopy(const Context& context, const boost::shared_ptr<GXImage>& copy,
        const RectF& destination, RectF* onDevice);

    void ResumeAnimatedGIFTimer();
    void CancelAnimatedGIFTimer();
    // The animation timer's tick: next frame (wrapping), redraw, next wait.
    void OnTimer();

    // Takes a private copy of the file and loads the picture from it.
    HRESULT HandleImageInternallySinceNoTempFileManager(const COrvanFilePath& path);
    COrvanFilePath GetPathToTempFile(bool unused);
    COrvanFilePath GetTempFilePath() { return GetPathToTempFile(false); }
    // Sets the type from the extension; E_INVALIDARG (type kept) for an
    // extension that names no picture kind.
    HRESULT RoughlyCheckImageType(const COrvanFilePath& path);

protected:
    // Takes the picture an href or a "cachedfile" names; results of copies
    // are ignored, as a missing file leaves the object without a picture.
    HRESULT TakeReferencedPicture(const CAtlStringA& reference, bool fromHref);

    CAtlString m_FileToken;
    AnnotationTimer<CoAnnotationRasterImage>* m_pTimer = nullptr;
    unsigned m_ImageType = ImageTypeNone;
    boost::shared_ptr<GXImage> m_pImage;
    IRedrawAdvise* m_pRedrawAdvise = nullptr;
    std::vector<RectF> m_ScaledRects;
    std::vector<boost::shared_ptr<GXImage>> m_ScaledImages;
    // Per frame, the copy painted pixel for pixel (a reduction per paint
    // costs many times a plain drawing) and the copy it was made from.
    struct DeviceCopy {
        boost::weak_ptr<GXImage> from;
        boost::shared_ptr<GXImage> copy;
    };
    std::vector<DeviceCopy> m_DeviceCopies;
    CAtlArray<long, CElementTraits<long>> m_FrameDelays;
    unsigned m_CurrentFrame = 0;
    _GUID m_FrameDimension {};
    COrvanFilePath m_InternalFile;
    bool m_bTimerStopped = true;

private:
    // This object's reader of the working set's shared animation.
    boost::shared_ptr<GXImage> OwnAnimation(const boost::shared_ptr<GXImage>& shared);

    boost::shared_ptr<GXImage> m_pAnimation;
    boost::weak_ptr<GXImage> m_AnimationSource;

    // The animated form of the web export: one "set" element per frame.
    HRESULT SaveAnimatedFramesToXML(IORVANXMLWriter* writer);
};
