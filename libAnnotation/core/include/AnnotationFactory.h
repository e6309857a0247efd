#pragma once

// Page objects made by type code. Classes of the libraries above the core
// are made through the makers each library registers for its codes at
// start-up, so that no caller names a concrete class. The core itself makes
// the group (code 5).

#include "AnnotationTypes.h"
#include "CComPtr.h"

#include <boost/shared_ptr.hpp>

class IAnnotation4Base;
class IAnnotation4List;
class ITempFileManager;

typedef CComPtr<IAnnotation4Base> (*AnnotationMaker)(ITempFileManager* workingSet);
// Tables of a given size.
typedef CComPtr<IAnnotation4Base> (*TableMaker)(
    ITempFileManager* workingSet, unsigned rows, unsigned columns);
// Measuring tools (protractor, set square, ruler) built with the tool's flag.
typedef CComPtr<IAnnotation4Base> (*ToolMaker)(ITempFileManager* workingSet, bool flag);
// A copy of source as writing it and reading it back into workingSet makes
// (ids included: the caller gives it new ones), made a shorter way; empty
// when this source cannot be copied so. A copier may also give the copy
// files of its own where the source's must not be shared.
typedef CComPtr<IAnnotation4Base> (*AnnotationCopier)(IAnnotation4Base* source, ITempFileManager* workingSet);

// The new object holds one reference, handed to the caller; empty for a
// code without a maker.
CComPtr<IAnnotation4Base> CreateAnnotationObject(ANNOTATION_TYPE type, ITempFileManager* workingSet);
// A null maker takes the code's maker away.
void RegisterAnnotationMaker(ANNOTATION_TYPE type, AnnotationMaker maker);
void RegisterTableMaker(TableMaker maker);
// For ANNOTATION_PROTRACTOR, ANNOTATION_GEODREIECK and ANNOTATION_RULER.
void RegisterToolMaker(ANNOTATION_TYPE type, ToolMaker maker);
// A null copier takes the code's copier away.
void RegisterAnnotationCopier(ANNOTATION_TYPE type, AnnotationCopier copier);
// The registered copier's copy of source; empty without a copier for its
// type or when the copier declines.
CComPtr<IAnnotation4Base> CopyAnnotationObject(IAnnotation4Base* source, ITempFileManager* workingSet);

// A new empty group.
CComPtr<IAnnotation4List> CreateCollectionObject(ITempFileManager* workingSet);
CComPtr<IAnnotation4Base> CreateTableAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, unsigned rows, unsigned columns);
// Graph tables are not made by this system: always empty.
CComPtr<IAnnotation4Base> CreateGraphTableAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, unsigned rows, unsigned columns);
CComPtr<IAnnotation4Base> CreateProtractorAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag);
CComPtr<IAnnotation4Base> CreateGeodreieckAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag);
CComPtr<IAnnotation4Base> CreateRulerAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag);
CComPtr<IAnnotation4Base> CreateCompassAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet);
CComPtr<IAnnotation4Base> CreateUrlAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet);
CComPtr<IAnnotation4Base> CreateHtmlAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet);
