#pragma once

// The names under which outside applications extend the response system's
// menus in its preferences: the menu types (keys under the response key) and
// the value names of one declared extension.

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
};

} // namespace Voxtal
