// The gallery nodes are their own binary cache records: a loaded cache is
// used in place, so each class must keep exactly the record's layout, be a
// plain record (standard layout, trivially copyable) and ask no more than
// 4-byte alignment, since a record may follow a string of 4-byte units.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryStringCollection.h"

#include <cstddef>
#include <type_traits>

namespace {

// Standard layout gives offsetof a defined meaning and rules out virtual functions, whose hidden
// pointer would be meaningless in a cache read by another run. Trivially copyable means the plain
// bytes are the whole value. A class with 8-byte pointers normally has alignment 8, so it passes
// only if its packing is lowered: a record at offset 20 suits an alignment of 4 but not of 8.
template <class T> constexpr bool isRecord()
{
    return std::is_standard_layout<T>::value && std::is_trivially_copyable<T>::value && alignof(T) <= 4;
}

} // namespace

// The checks are evaluated when this file is compiled, so no object of this type is needed.
// Moving, resizing or inserting a field in a node class stops the build here instead of letting
// caches be misread. A deliberate layout change must also reach the code that writes and fixes up
// the record, and caches already written keep the old layout.
struct GalleryRecordLayout {
    // All offsets below rest on these sizes. With 4-byte pointers, for example, the object's type
    // would move from 8 to 4.
    static_assert(sizeof(void*) == 8 && sizeof(bool) == 1, "records hold 8-byte references and 1-byte flags");

    // The prefix shared by organization, folder, item and manifest: an 8-byte reference, the type
    // in bytes 8 to 11 and padding from 12 to 16. Because it is 16 bytes long, the fields of those
    // records begin at 16.
    static_assert(isRecord<CGalleryObject>(), "CGalleryObject is a cache record");
    static_assert(sizeof(CGalleryObject) == 16, "object prefix size");
    static_assert(offsetof(CGalleryObject, m_pMetadata) == 0, "object metadata");
    static_assert(offsetof(CGalleryObject, m_eType) == 8, "object type");
    static_assert(offsetof(CGalleryObject, m_reserved) == 12, "object padding");

    // The reference takes bytes 0 to 7 and the flag byte 8. Naming the padding from 9 on keeps
    // those 7 bytes an ordinary field rather than a gap with unspecified content.
    static_assert(isRecord<CGalleryStringItem>(), "CGalleryStringItem is a cache record");
    static_assert(sizeof(CGalleryStringItem) == 16, "string item size");
    static_assert(offsetof(CGalleryStringItem, m_pwszString) == 0, "string item text");
    static_assert(offsetof(CGalleryStringItem, m_bOwned) == 8, "string item owned flag");
    static_assert(offsetof(CGalleryStringItem, m_reserved) == 9, "string item padding");

    // The same shape as the organization and folder lists below: array reference at 0, count at 8,
    // 16 bytes in total.
    static_assert(isRecord<CGalleryStringCollection>(), "CGalleryStringCollection is a cache record");
    static_assert(sizeof(CGalleryStringCollection) == 16, "string list size");
    static_assert(offsetof(CGalleryStringCollection, m_pItems) == 0, "string list items");
    static_assert(offsetof(CGalleryStringCollection, m_nCount) == 8, "string list count");

    // After the 16-byte prefix comes one reference, then the flag at 24 with padding from 25 up to
    // 32, which puts the last two references at 32 and 40 and the end at 48.
    static_assert(isRecord<CGalleryOrganization>(), "CGalleryOrganization is a cache record");
    static_assert(sizeof(CGalleryOrganization) == 48, "organization size");
    static_assert(offsetof(CGalleryOrganization, m_object) == 0, "organization prefix");
    static_assert(offsetof(CGalleryOrganization, m_pLanguages) == 16, "organization languages");
    static_assert(offsetof(CGalleryOrganization, m_bReadOnly) == 24, "organization read-only flag");
    static_assert(offsetof(CGalleryOrganization, m_reserved) == 25, "organization padding");
    static_assert(offsetof(CGalleryOrganization, m_pManifest) == 32, "organization manifest");
    static_assert(offsetof(CGalleryOrganization, m_pActivities) == 40, "organization folders");

    // Slot i of a cached array is linked at byte i * 8, so the third slot lies at 16. A slot
    // larger than one pointer would shift every element after the first.
    static_assert(isRecord<CGalleryOrganizationSlot>(), "CGalleryOrganizationSlot is a cache record");
    static_assert(sizeof(CGalleryOrganizationSlot) == 8, "organization slot size");

    // GalleryNodeList::Serialize puts the count at offset 8 by number, not by field name, so a
    // moved m_nCount would be read from the wrong bytes.
    static_assert(
        isRecord<CGalleryOrganizationCollection>(), "CGalleryOrganizationCollection is a cache record");
    static_assert(sizeof(CGalleryOrganizationCollection) == 16, "organization list size");
    static_assert(offsetof(CGalleryOrganizationCollection, m_pOrganizations) == 0, "organization list array");
    static_assert(offsetof(CGalleryOrganizationCollection, m_nCount) == 8, "organization list count");

    // Twelve fields of 8 bytes each, 12 * 8 = 96, with no padding between them. Field n, counted
    // from 0, is at n * 8: the title is field 4, at 32.
    static_assert(isRecord<CGalleryMetadata>(), "CGalleryMetadata is a cache record");
    static_assert(sizeof(CGalleryMetadata) == 96, "metadata size");
    static_assert(offsetof(CGalleryMetadata, m_pwszIdentifier) == 0, "metadata identifier");
    static_assert(offsetof(CGalleryMetadata, m_pwszVersion) == 8, "metadata version");
    static_assert(offsetof(CGalleryMetadata, m_pwszSortOverride) == 16, "metadata sort override");
    static_assert(offsetof(CGalleryMetadata, m_pwszFormat) == 24, "metadata format");
    static_assert(offsetof(CGalleryMetadata, m_pTitle) == 32, "metadata title");
    static_assert(offsetof(CGalleryMetadata, m_pKeywords) == 40, "metadata keywords");
    static_assert(offsetof(CGalleryMetadata, m_ulCreationDateTime) == 48, "metadata creation time");
    // The creation time is the one field here that is not a reference. Where unsigned long has 4
    // bytes, as on 64-bit Windows, it would no longer fill bytes 48 to 55, so such a platform is
    // refused.
    static_assert(sizeof(unsigned long) == 8, "metadata creation time is 64-bit");
    static_assert(offsetof(CGalleryMetadata, m_pwszOriginalId) == 56, "metadata original id");
    static_assert(offsetof(CGalleryMetadata, m_pwszShowInLanguages) == 64, "metadata show-in languages");
    static_assert(offsetof(CGalleryMetadata, m_pwszHideInLanguages) == 72, "metadata hide-in languages");
    static_assert(offsetof(CGalleryMetadata, m_pMinimumRequirements) == 80, "metadata minimum requirements");
    static_assert(offsetof(CGalleryMetadata, m_pMaximumRequirements) == 88, "metadata maximum requirements");

    // Both string collections are a single reference to a block, 8 bytes in all; the strings lie
    // outside the record.
    static_assert(
        isRecord<CGalleryKeyedStringCollection>(), "CGalleryKeyedStringCollection is a cache record");
    static_assert(sizeof(CGalleryKeyedStringCollection) == 8, "keyed strings size");
    static_assert(offsetof(CGalleryKeyedStringCollection, m_pBlock) == 0, "keyed strings block");
    static_assert(
        isRecord<CGalleryLanguageStringCollection>(), "CGalleryLanguageStringCollection is a cache record");
    static_assert(sizeof(CGalleryLanguageStringCollection) == 8, "language strings size");
    static_assert(offsetof(CGalleryLanguageStringCollection, m_pBlock) == 0, "language strings block");

    // The prefix and four references: 16 + 4 * 8 = 48. An organization is also 48 bytes, but at 24
    // it holds its flag where a folder holds a reference, so equal sizes do not make the two
    // records interchangeable.
    static_assert(isRecord<CGalleryActivity>(), "CGalleryActivity is a cache record");
    static_assert(sizeof(CGalleryActivity) == 48, "folder size");
    static_assert(offsetof(CGalleryActivity, m_object) == 0, "folder prefix");
    static_assert(offsetof(CGalleryActivity, m_pParent) == 16, "folder parent");
    static_assert(offsetof(CGalleryActivity, m_pOrganization) == 24, "folder organization");
    static_assert(offsetof(CGalleryActivity, m_pFiles) == 32, "folder items");
    static_assert(offsetof(CGalleryActivity, m_pActivities) == 40, "folder sub-folders");

    // Folder slots and lists follow the same rules as the organization ones, since the
    // GalleryNodeList templates handle both.
    static_assert(isRecord<CGalleryActivitySlot>(), "CGalleryActivitySlot is a cache record");
    static_assert(sizeof(CGalleryActivitySlot) == 8, "folder slot size");
    static_assert(isRecord<CGalleryActivityCollection>(), "CGalleryActivityCollection is a cache record");
    static_assert(sizeof(CGalleryActivityCollection) == 16, "folder list size");
    static_assert(offsetof(CGalleryActivityCollection, m_pActivities) == 0, "folder list array");
    static_assert(offsetof(CGalleryActivityCollection, m_nCount) == 8, "folder list count");

    // The prefix and two references, 16 + 8 + 8 = 32. The parent sits at 16 as it does in a
    // folder.
    static_assert(isRecord<CGalleryFile>(), "CGalleryFile is a cache record");
    static_assert(sizeof(CGalleryFile) == 32, "item size");
    static_assert(offsetof(CGalleryFile, m_object) == 0, "item prefix");
    static_assert(offsetof(CGalleryFile, m_pParent) == 16, "item parent");
    static_assert(offsetof(CGalleryFile, m_pwszHref) == 24, "item href");

    // The item list is the one list here with a capacity. Serialize writes a capacity only for
    // records of 24 bytes or more, and sets it equal to the count: three items are stored with 3
    // at offset 8 and 3 at offset 16.
    static_assert(isRecord<CGalleryFileSlot>(), "CGalleryFileSlot is a cache record");
    static_assert(sizeof(CGalleryFileSlot) == 8, "item slot size");
    static_assert(isRecord<CGalleryFileCollection>(), "CGalleryFileCollection is a cache record");
    static_assert(sizeof(CGalleryFileCollection) == 24, "item list size");
    static_assert(offsetof(CGalleryFileCollection, m_pItems) == 0, "item list array");
    static_assert(offsetof(CGalleryFileCollection, m_nCount) == 8, "item list count");
    static_assert(offsetof(CGalleryFileCollection, m_nCapacity) == 16, "item list capacity");

    // One reference, so the stamp's value is held outside the record.
    static_assert(isRecord<CGalleryFileStamp>(), "CGalleryFileStamp is a cache record");
    static_assert(sizeof(CGalleryFileStamp) == 8, "stamp size");
    static_assert(offsetof(CGalleryFileStamp, m_pValue) == 0, "stamp value");

    // The prefix, then two path references up to 32. The flags take bytes 32 and 33 and the
    // padding starts at 34, 6 bytes before the next reference at 40. Four references follow, and
    // the reserved field from 72 closes the record at 80. A further flag has to come out of the
    // padding, or every field from 40 on moves.
    static_assert(isRecord<CGalleryManifest>(), "CGalleryManifest is a cache record");
    static_assert(sizeof(CGalleryManifest) == 80, "manifest size");
    static_assert(offsetof(CGalleryManifest, m_object) == 0, "manifest prefix");
    static_assert(offsetof(CGalleryManifest, m_pwszXmlPath) == 16, "manifest xml path");
    static_assert(offsetof(CGalleryManifest, m_pwszCachePath) == 24, "manifest cache path");
    static_assert(offsetof(CGalleryManifest, m_bUpdated) == 32, "manifest updated flag");
    static_assert(offsetof(CGalleryManifest, m_bTemporary) == 33, "manifest temporary flag");
    static_assert(offsetof(CGalleryManifest, m_padding) == 34, "manifest padding");
    static_assert(offsetof(CGalleryManifest, m_pMemory) == 40, "manifest memory block");
    static_assert(offsetof(CGalleryManifest, m_pStringVersions) == 48, "manifest string versions");
    static_assert(offsetof(CGalleryManifest, m_pOrganizations) == 56, "manifest organizations");
    static_assert(offsetof(CGalleryManifest, m_pFileStamp) == 64, "manifest file stamp");
    static_assert(offsetof(CGalleryManifest, m_reserved) == 72, "manifest reserved");
};
