#include "CGalleryRepository.h"

#include "CGallery.h"

#include <type_traits>

// FromGalleryObject relies on the prefix sitting at the object's address.
static_assert(std::is_standard_layout<CGalleryRepository>::value, "the node prefix must come first");

CGalleryRepository::CGalleryRepository(const COrvanDirectoryPath& folder)
    : m_directoryPath(CGallery::StandardizePath(folder))
{
    m_object.SetType(eGalleryObjectTypeRepository);
}

CGalleryRepository* CGalleryRepository::FromGalleryObject(CGalleryObject* object)
{
    if (!object || object->GetType() != eGalleryObjectTypeRepository)
        return nullptr;
    return reinterpret_cast<CGalleryRepository*>(object);
}

const CGalleryRepository* CGalleryRepository::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}
