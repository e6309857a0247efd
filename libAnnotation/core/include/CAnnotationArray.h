#pragma once

// The ordered list of counted page-object pointers.

#include "CAtlArray.h"
#include "CComPtr.h"

class IAnnotation4Base;

typedef CAtlArray<CComPtr<IAnnotation4Base>> CAnnotationArray;
