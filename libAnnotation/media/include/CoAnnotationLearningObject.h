#pragma once

// A learning-object package placed on a page (type 17, "learningobject"):
// a tile with the host's learning-object picture, the package's title and
// the host's mark. The package lives in the working set under the common
// learning-object token; without a working set the object keeps a private
// temporary copy (left in the temporary folder when the object goes).

#include "CAnnotationBase.h"
#include "COrvanFilePath.h"

class CoAnnotationLearningObject : public CAnnotationBase {
public:
    explicit CoAnnotationLearningObject(ITempFileManager* workingSet);
    ~CoAnnotationLearningObject() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_LEARNINGOBJECT; }
    // 37: the package's token; 38: its path; 1, 2 and 4: E_NOTIMPL.
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // Nothing for the two older formats and the web export.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT SaveLearningObjectToXML(XSAVE flavour, IORVANXMLWriter* writer);
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF update, bool thumbnail, float scale) override;
    // As the common one, but the width-to-height ratio stays.
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;

    HRESULT HandleFileInternallySinceNoTempFileManager(const COrvanFilePath& file);
    COrvanFilePath GetPathToTempFile(bool unused);

    const CAtlString& Title() const { return m_Title; }

protected:
    // Takes the package a reference names (data value, outside file or
    // working-set token).
    HRESULT TakeLearningObjectReference(const CAtlStringA& reference);

    CAtlString m_Title;
    COrvanFilePath m_InternalFile;
};
