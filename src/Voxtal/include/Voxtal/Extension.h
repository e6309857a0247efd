#pragma once

// The names under which outside applications extend the response system's
// menus in its preferences: the menu types (keys under the response key) and
// the value names of one declared extension. An extension is declared by
// its values under the response key, its menu type and its identifier; this
// class reads, writes, lists and prepares them, but never runs one.

#include "Voxtal/Header.h"
#include "Voxtal/StringBuffer.h"

#include <vector>

namespace Voxtal {

class Extension {
public:
    static constexpr const char16_t* ExportResultsMenuExtensionType = u"ExportResultsMenu";
    static constexpr const char16_t* ImportQuestionsMenuExtensionType = u"ImportQuestionsMenu";
    static constexpr const char16_t* ReportsMenuExtensionType = u"ReportsMenu";
    // The class-list import's menu is named for students.
    static constexpr const char16_t* ImportClasslistMenuExtensionType = u"ImportStudentsMenu";
    static constexpr const char16_t* ImportResultsMenuExtensionType = u"ImportResultsMenu";
    static constexpr const char16_t* ExportDataMenuExtensionType = u"ExportDataMenu";

    static constexpr const char16_t* MetadataXmlPreference = u"MetadataXml";
    static constexpr const char16_t* AppPathPreference = u"AppPath";
    static constexpr const char16_t* ArgsPreference = u"Args";
    static constexpr const char16_t* EnabledPreference = u"Enabled";

    // Extensions in insertion order.
    class Collection {
    public:
        Collection();
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);
        ~Collection();

        // Appends a copy and returns its index.
        int Add(const Extension& extension);
        // Outside the collection nothing changes.
        void RemoveAt(int index);
        // Throws std::out_of_range outside the collection.
        Extension& operator[](int index);
        const Extension& operator[](int index) const;
        // The first extension whose Name matches ignoring case; -1 for none.
        int IndexOf(const char16_t* name) const;

    private:
        std::vector<Extension> m_items;
        int m_count = 0;

    public:
        const int* const Count;
    };

    Extension();
    Extension(const Extension& other);
    Extension& operator=(const Extension& other);
    ~Extension();

    // Sets Type and Name and reads the four values (machine scope). 0 when
    // MetadataXml and AppPath are both there, else 1; the fields are filled
    // either way.
    int GetPreferences(const char16_t* type, const char16_t* name);
    // Writes the four values (machine scope): 0, or 2 when a write failed.
    int SetPreferences() const;
    // Removes the extension's key from both scopes: 0, or 2 when a store
    // could not be saved. 1, removing nothing, when Type or Name is empty or
    // holds a key separator, which would address a wider key.
    int DeletePreferences() const;

    // Appends the usable extensions of the type (disabled ones too) to the
    // collection, which is not emptied first: 1 when it is empty afterwards.
    static int GetExtensions(const char16_t* type, Collection& collection);
    // Appends the arguments of a command line: white space separates them,
    // quotes group, a backslash escapes a backslash or the open quote.
    static void SplitArguments(const char16_t* text, std::vector<StringBuffer>& arguments);
    // Args with "%GUID%", "%METADATAXML%" and then each header's name (taken
    // literally) replaced. Split the template first and fill each argument
    // when running one, so that no value can add arguments.
    StringBuffer ReplaceArguments(const Header::Collection& headers) const;

    StringBuffer Type;
    StringBuffer Name;
    StringBuffer MetadataXml;
    StringBuffer AppPath;
    StringBuffer Args;
    bool Enabled = false;
};

} // namespace Voxtal
