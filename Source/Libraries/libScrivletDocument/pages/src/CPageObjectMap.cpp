#include "CPageObjectMap.h"

#include "CAnnotationManipulator.h"

bool CPageObjectMap::CarriesResponses(IAnnotation4Base* object)
{
    // The kinds CScrivletRdf::deleteAnnotationRdfFromPage removes statements of.
    return object
        && (object->GetAnnotationType() == ANNOTATION_QUESTION
            || CAnnotationManipulator::IsAnnotationStudentsUseToRespond(object));
}

void CPageObjectMap::SetAt(unsigned id, const CComPtr<IAnnotation4Base>& object)
{
    m_objects.SetAt(id, object);
    if (CarriesResponses(object))
        m_responseIds.insert(id);
    else
        m_responseIds.erase(id);
}

void CPageObjectMap::RemoveAll()
{
    m_objects.RemoveAll();
    m_responseIds.clear();
}

void CPageObjectMap::GetResponseObjects(CAtlArray<CComPtr<IAnnotation4Base>>& objects) const
{
    for (unsigned id : m_responseIds) {
        CComPtr<IAnnotation4Base> object;
        if (m_objects.Lookup(id, object))
            objects.Add(object);
    }
}
