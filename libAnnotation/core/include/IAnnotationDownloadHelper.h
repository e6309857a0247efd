#pragma once

// The host's runner of one download behind placeholder objects. The page
// objects hand it every confirmation, deletion and redo of a placeholder;
// how it asks the user, cancels or restarts is the host's business. It must
// outlive every registered placeholder of its download.

#include "CComPtr.h"

#include <cstdint>

class IAnnotation4Base;

class IAnnotationDownloadHelper {
public:
    virtual ~IAnnotationDownloadHelper() = default;

    // The placeholder's page-object id, -1 when it has none.
    virtual void ConfirmDelete(int32_t annotationId) = 0;
    virtual void PerformDelete(CComPtr<IAnnotation4Base> placeholder) = 0;
    // True lets the caller go on.
    virtual bool ConfirmCancellation(CComPtr<IAnnotation4Base> placeholder) = 0;
    virtual bool HandleRedo(CComPtr<IAnnotation4Base> placeholder) = 0;
    virtual bool ConfirmCancellationForPage(CComPtr<IAnnotation4Base> placeholder) = 0;
};
