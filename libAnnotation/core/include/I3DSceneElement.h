#pragma once

// The page side of an element of a 3-D scene (a label): its content's
// saving, loading, properties, kind and show flag.

#include "AnnotationTypes.h"
#include "CComPtr.h"
#include "PointF.h"
#include "WinTypes.h"

class CAnnProp;
class IAnnotation4Base;
class IORVANXMLWriter;
class ITempFileManager;
class TiXmlElement;

class I3DSceneElement {
public:
    virtual ~I3DSceneElement() = default;
    virtual void SaveToXML(XSAVE flavour, IORVANXMLWriter* writer) = 0;
    virtual HRESULT LoadFromXML(TiXmlElement* element, ITempFileManager* workingSet) = 0;
    virtual HRESULT PutProperty(const CAnnProp& property) = 0;
    virtual HRESULT GetProperty(CAnnProp* property) = 0;
    virtual bool IsTextContent() const = 0;
    virtual bool IsTextInShapeContent() const = 0;
    // -1 without content.
    virtual ANNOTATION_TYPE GetContentType() const = 0;
    virtual bool GetShow() const = 0;
    virtual void SetShow(bool show) = 0;
    virtual HITTEST HitTest(PointF point, float zoom, unsigned long long mask) = 0;
    virtual void SetContent(CComPtr<IAnnotation4Base>& content) = 0;
};
