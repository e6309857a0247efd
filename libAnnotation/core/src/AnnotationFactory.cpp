#include "AnnotationFactory.h"

#include "IAnnotation4Base.h"

#include <map>

namespace {
// Used from the thread that owns the pages only, like every page object.
std::map<int32_t, AnnotationMaker>& Makers()
{
    static std::map<int32_t, AnnotationMaker> makers;
    return makers;
}
} // namespace

CComPtr<IAnnotation4Base> CreateAnnotationObject(ANNOTATION_TYPE type, ITempFileManager* workingSet)
{
    const auto found = Makers().find(int32_t(type));
    if (found == Makers().end() || !found->second)
        return CComPtr<IAnnotation4Base>();
    return found->second(workingSet);
}

void RegisterAnnotationMaker(ANNOTATION_TYPE type, AnnotationMaker maker)
{
    if (maker)
        Makers()[int32_t(type)] = maker;
    else
        Makers().erase(int32_t(type));
}
