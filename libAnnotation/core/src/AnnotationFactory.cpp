/*
 * Creates and copies page objects through functions registered at run time, so this code needs to
 * know just one concrete class, the group. Makers, tool makers and copiers sit in separate maps
 * keyed by annotation type; the table maker is a single pointer. The Create functions look up
 * their entry and return an empty pointer when nothing is registered, so registration must come
 * before creation and callers must test the result.
 */
#include "AnnotationFactory.h"

#include "CoAnnotationCollection.h"
#include "IAnnotation4Base.h"
#include "QuestionFonts.h"

#include <map>

namespace {

CComPtr<IAnnotation4Base> makeGroup(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> group;
    // Attach stores the pointer without calling AddRef, so the smart pointer takes over the
    // reference the new object comes with.
    group.Attach(new CoAnnotationCollection(workingSet));
    return group;
}

// Used from the thread that owns the pages only, like every page object.
std::map<int32_t, AnnotationMaker>& Makers()
{
    // Built on the first call, so a registration that runs during another file's static
    // initialisation still finds a finished map. Groups are entered here and need no registration.
    static std::map<int32_t, AnnotationMaker> makers { { int32_t(ANNOTATION_COLLECTION), &makeGroup } };
    return makers;
}

TableMaker& Tables()
{
    static TableMaker maker = nullptr;
    return maker;
}

std::map<int32_t, ToolMaker>& Tools()
{
    static std::map<int32_t, ToolMaker> makers;
    return makers;
}

std::map<int32_t, AnnotationCopier>& Copiers()
{
    static std::map<int32_t, AnnotationCopier> copiers;
    return copiers;
}

// Tools take an extra flag, so they have a map of their own; a type entered with
// RegisterAnnotationMaker is not found here.
CComPtr<IAnnotation4Base> makeTool(ANNOTATION_TYPE type, ITempFileManager* workingSet, bool flag)
{
    const auto found = Tools().find(int32_t(type));
    if (found == Tools().end())
        return CComPtr<IAnnotation4Base>();
    return found->second(workingSet, flag);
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
    // A second registration for a type replaces the first, and a null maker removes the entry, the
    // built-in group included.
    if (maker)
        Makers()[int32_t(type)] = maker;
    else
        Makers().erase(int32_t(type));
}

void RegisterTableMaker(TableMaker maker)
{
    Tables() = maker;
}

void RegisterToolMaker(ANNOTATION_TYPE type, ToolMaker maker)
{
    if (maker)
        Tools()[int32_t(type)] = maker;
    else
        Tools().erase(int32_t(type));
}

void RegisterAnnotationCopier(ANNOTATION_TYPE type, AnnotationCopier copier)
{
    if (copier)
        Copiers()[int32_t(type)] = copier;
    else
        Copiers().erase(int32_t(type));
}

CComPtr<IAnnotation4Base> CopyAnnotationObject(IAnnotation4Base* source, ITempFileManager* workingSet)
{
    if (!source || Copiers().empty())
        return CComPtr<IAnnotation4Base>();
    // The source's own type picks the copier; a type without one gives an empty pointer, not a
    // shared source.
    const auto found = Copiers().find(int32_t(source->GetAnnotationType()));
    if (found == Copiers().end())
        return CComPtr<IAnnotation4Base>();
    return found->second(source, workingSet);
}

CComPtr<IAnnotation4List> CreateCollectionObject(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4List> list;
    list.Attach(static_cast<IAnnotation4List*>(new CoAnnotationCollection(workingSet)));
    return list;
}

CComPtr<IAnnotation4Base> CreateTableAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, unsigned rows, unsigned columns)
{
    if (!Tables())
        return CComPtr<IAnnotation4Base>();
    return Tables()(workingSet.get(), rows, columns);
}

CComPtr<IAnnotation4Base> CreateGraphTableAnnotation(
    const boost::shared_ptr<ITempFileManager>&, unsigned, unsigned)
{
    return CComPtr<IAnnotation4Base>();
}

CComPtr<IAnnotation4Base> CreateProtractorAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag)
{
    return makeTool(ANNOTATION_PROTRACTOR, workingSet.get(), flag);
}

CComPtr<IAnnotation4Base> CreateGeodreieckAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag)
{
    return makeTool(ANNOTATION_GEODREIECK, workingSet.get(), flag);
}

CComPtr<IAnnotation4Base> CreateRulerAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, bool flag)
{
    return makeTool(ANNOTATION_RULER, workingSet.get(), flag);
}

CComPtr<IAnnotation4Base> CreateCompassAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet)
{
    // The compass takes no flag and comes from the ordinary makers, so it must be registered with
    // RegisterAnnotationMaker, not RegisterToolMaker.
    return CreateAnnotationObject(ANNOTATION_COMPASS, workingSet.get());
}

CComPtr<IAnnotation4Base> CreateUrlAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet)
{
    return CreateAnnotationObject(ANNOTATION_URL, workingSet.get());
}

CComPtr<IAnnotation4Base> CreateHtmlAnnotation(const boost::shared_ptr<ITempFileManager>& workingSet)
{
    return CreateAnnotationObject(ANNOTATION_HTML, workingSet.get());
}
