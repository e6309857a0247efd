/*
 * Keeps extension records in the preference store and prepares their argument text for use. A
 * record lives under a key built from Preferences::Path, its type and its name; GetExtensions
 * lists the names below a type and loads each one through GetPreferences. Functions that touch the
 * store return 0 for success and another number otherwise. SplitArguments and ReplaceArguments
 * work on text alone and do not touch the store.
 */
#include "Voxtal/Extension.h"

#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"

#include "CAtlArray.h"
#include "Preferences.h"

#include <stdexcept>
#include <unicode/uchar.h>

namespace Voxtal {

namespace {

// Joins the path, type and name with backslashes. A null name gives the key of the type itself,
// the parent of its extensions, which is what listing needs.
StringBuffer extensionKey(const char16_t* type, const char16_t* name)
{
    StringBuffer key(Preferences::Path);
    key += u'\\';
    key += StringBuffer(type);
    if (name) {
        key += u'\\';
        key += StringBuffer(name);
    }
    return key;
}

bool isKeyPart(const StringBuffer& part)
{
    // A separator inside a part would make the joined path name some other key, which matters
    // before a recursive delete.
    return part.length() > 0 && part.indexOf(u'\\') < 0 && part.indexOf(u'/') < 0;
}

} // namespace

Extension::Collection::Collection()
    : Count(&m_count)
{
}

// Count has to point at this object's own m_count. A memberwise copy would leave it pointing into
// the other collection, which may be gone first.
Extension::Collection::Collection(const Collection& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

Extension::Collection& Extension::Collection::operator=(const Collection& other)
{
    // Count is left alone, since it already points at this object's m_count.
    m_items = other.m_items;
    m_count = other.m_count;
    return *this;
}

Extension::Collection::~Collection() = default;

int Extension::Collection::Add(const Extension& extension)
{
    m_items.push_back(extension);
    // m_count has to be set again after each change to m_items, because Count and the range checks
    // read it.
    m_count = static_cast<int>(m_items.size());
    return m_count - 1;
}

void Extension::Collection::RemoveAt(int index)
{
    // A bad index is ignored here, whereas the index operators throw.
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    m_count = static_cast<int>(m_items.size());
}

Extension& Extension::Collection::operator[](int index)
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range("extension index out of range");
    return m_items[static_cast<size_t>(index)];
}

const Extension& Extension::Collection::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        throw std::out_of_range("extension index out of range");
    return m_items[static_cast<size_t>(index)];
}

int Extension::Collection::IndexOf(const char16_t* name) const
{
    // Add accepts repeated names, so the first match in order is the one returned, and -1 when
    // there is none.
    for (int i = 0; i < m_count; ++i) {
        if (CompareStringLiterals(m_items[static_cast<size_t>(i)].Name, name, true))
            return i;
    }
    return -1;
}

Extension::Extension() = default;
Extension::Extension(const Extension& other) = default;
Extension& Extension::operator=(const Extension& other) = default;
Extension::~Extension() = default;

// Type and Name are set before reading and stay set even when the result is 1. An extension counts
// as found only when both its metadata and its application path are non-empty; arguments may be
// missing.
int Extension::GetPreferences(const char16_t* type, const char16_t* name)
{
    Type = StringBuffer(type);
    Name = StringBuffer(name);
    const StringBuffer key = extensionKey(Type, Name);
    using Preferences::File;
    MetadataXml = Preferences::ReadStringValue(false, File, key, MetadataXmlPreference, u"");
    AppPath = Preferences::ReadStringValue(false, File, key, AppPathPreference, u"");
    Args = Preferences::ReadStringValue(false, File, key, ArgsPreference, u"");
    // A missing entry reads as 0, so an extension is off until it is enabled explicitly.
    Enabled = Preferences::ReadIntegerValue(false, File, key, EnabledPreference, 0) != 0;
    return MetadataXml.length() > 0 && AppPath.length() > 0 ? 0 : 1;
}

int Extension::SetPreferences() const
{
    const StringBuffer key = extensionKey(Type, Name);
    using Preferences::File;
    bool saved = Preferences::WriteStringValue(false, File, key, MetadataXmlPreference, MetadataXml);
    // The call stands before "&& saved" so that the remaining values are still written after one
    // has failed; the other way round would skip them.
    saved = Preferences::WriteStringValue(false, File, key, AppPathPreference, AppPath) && saved;
    saved = Preferences::WriteStringValue(false, File, key, ArgsPreference, Args) && saved;
    saved = Preferences::WriteIntegerValue(false, File, key, EnabledPreference, Enabled ? 1 : 0) && saved;
    return saved ? 0 : 2;
}

int Extension::DeletePreferences() const
{
    // An empty part would name the type's key or the whole response key.
    if (!isKeyPart(Type) || !isKeyPart(Name))
        return 1;
    // SetPreferences writes the machine-wide store, which is the user's when
    // the machine-wide one cannot be written: remove from both.
    const CAtlString key = extensionKey(Type, Name).CreateCAtlString();
    const CAtlString file = StringBuffer(Preferences::File).CreateCAtlString();
    // Both deletes run before either result is looked at, so a failure in the first store does not
    // keep the record in the second.
    const LONG machine = RecursivePreferenceDelete(0, key, file);
    const LONG user = RecursivePreferenceDelete(1, key, file);
    return machine == 0 && user == 0 ? 0 : 2;
}

// Appends to what the collection already holds, and the result looks at the total: 0 when it holds
// anything, 1 when it is empty. Names that do not load as a full extension are left out.
int Extension::GetExtensions(const char16_t* type, Collection& collection)
{
    CAtlArray<CAtlString> names;
    ListPreferences(0, extensionKey(type, nullptr).CreateCAtlString(), names,
        StringBuffer(Preferences::File).CreateCAtlString());
    for (size_t i = 0; i < names.GetCount(); ++i) {
        Extension extension;
        if (extension.GetPreferences(type, StringBuffer(names[i])) == 0)
            collection.Add(extension);
    }
    return *collection.Count == 0 ? 1 : 0;
}

// Walks the text once and appends the pieces to arguments, which is not cleared first. The text a
// "b c" d gives three pieces: a, b c and d.
void Extension::SplitArguments(const char16_t* text, std::vector<StringBuffer>& arguments)
{
    const StringBuffer line(text);
    StringBuffer current;
    bool started = false;
    char16_t quote = 0;
    bool escape = false;
    for (int i = 0; i < line.length(); ++i) {
        const char16_t c = line[i];
        // White space separates only outside quotes and not straight after a backslash. Runs of it
        // add no empty arguments, because started is false after the first.
        if (!quote && !escape && u_isUWhiteSpace(c)) {
            if (started) {
                arguments.push_back(current);
                current.remove();
                started = false;
            }
            continue;
        }
        // Set even for a quote that adds no character, so "" yields an empty argument instead of
        // none.
        started = true;
        if (escape) {
            // The backslash is dropped only before another backslash or the quote now open. So
            // C:\dir keeps its backslash, and \" outside quotes keeps both characters and opens no
            // quote.
            if (c != u'\\' && !(quote && c == quote))
                current += u'\\';
            current += c;
            escape = false;
        } else if (quote && c == quote) {
            // Closing a quote does not end the argument: a"b"c gives abc.
            quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'\\') {
            escape = true;
        } else {
            current += c;
        }
    }
    // The last argument usually has no white space after it to push it.
    if (started)
        arguments.push_back(current);
}

StringBuffer Extension::ReplaceArguments(const Header::Collection& headers) const
{
    // Replaces in a copy, so Args keeps its placeholders for the next call. Each pass works on the
    // result of the one before, so the order of the replacements affects the outcome.
    StringBuffer result(Args);
    result.findAndReplace(icu::UnicodeString(u"%GUID%"), Name);
    result.findAndReplace(icu::UnicodeString(u"%METADATAXML%"), MetadataXml);
    for (int i = 0; i < *headers.Count; ++i) {
        const Header& header = headers(i);
        // An empty name would match everywhere and nowhere.
        if (header.Name.length() > 0)
            result.findAndReplace(header.Name, header.Value);
    }
    return result;
}

} // namespace Voxtal
