#pragma once

// Page objects made by type code. Classes of the libraries above the core
// are made through the maker each library registers for its codes at
// start-up, so that no caller names a concrete class.

#include "AnnotationTypes.h"
#include "CComPtr.h"

class IAnnotation4Base;
class ITempFileManager;

typedef CComPtr<IAnnotation4Base> (*AnnotationMaker)(ITempFileManager* workingSet);

// The new object holds one reference, handed to the caller; empty for a
// code without a registered maker.
CComPtr<IAnnotation4Base> CreateAnnotationObject(ANNOTATION_TYPE type, ITempFileManager* workingSet);
// A null maker takes the code's maker away.
void RegisterAnnotationMaker(ANNOTATION_TYPE type, AnnotationMaker maker);
