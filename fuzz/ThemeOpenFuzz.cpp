// The theme entries of an opened lesson's manifest (group and page ids to
// save names) through the theme controller's open. The unpacked lesson has
// one saved theme, "theme0", inside its "themes" folder, beside a link from
// "themes" to a folder outside, a saved theme whose item is a link outside,
// and a folder next to "themes": a theme is made only for an entry naming
// "theme0", a page or group shows one only when its entry names it, and
// pages the lesson does not hold are passed over.

#include "CFileManipulator.h"
#include "CScrivletDocument.h"
#include "CScrivletTheme.h"
#include "CScrivletThemeController.h"
#include "FuzzSupport.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "PathNameFunctions.h"
#include "pagelistmodel.h"

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

namespace {

struct ThemeOpenFuzzLesson {
    boost::shared_ptr<CScrivletDocument> document;
    std::vector<PAGE_ID> pages;
    std::vector<tagGROUPID> groups;
    COrvanDirectoryPath unpacked;
};

ThemeOpenFuzzLesson& ThemeOpenFuzzSetUp()
{
    static ThemeOpenFuzzLesson lesson = [] {
        ThemeOpenFuzzLesson made;
        made.document = mosaiq::test::MakeTestLesson();
        CPageListModel& list
            = *boost::dynamic_pointer_cast<CPageListModel>(made.document->GetPageListModel());
        IGroupListModel& groups = *made.document->GetGroupListModel();
        for (int g = 0; g < 2; ++g) {
            made.groups.push_back(groups.AddGroup(0xFFFFFFFFu));
            for (int p = 0; p < 2; ++p) {
                made.pages.push_back(list.AddPage(0xFFFFFFFFu));
                groups.GetGroup(made.groups.back())->AddPage(made.pages.back(), 0xFFFFFFFFu);
            }
        }
        groups.RefreshAllGroups();

        const QString root = QString::fromStdString(mosaiq::fuzz::FreshDir("themeopen"));
        QDir(root).mkpath("unpacked/themes/theme0");
        QDir(root).mkpath("unpacked/themes/itemlink");
        QDir(root).mkpath("unpacked/x");
        QDir(root).mkpath("outside");
        for (const char* item : { "outside/theme.galleryitem", "unpacked/x/theme.galleryitem" }) {
            QFile file(root + "/" + item);
            file.open(QIODevice::WriteOnly);
            file.write("PK");
        }
        QFile::link(root + "/outside", root + "/unpacked/themes/linked");
        QFile::link(
            root + "/outside/theme.galleryitem", root + "/unpacked/themes/itemlink/theme.galleryitem");
        made.unpacked = COrvanDirectoryPath(CAtlString((root + "/unpacked").toStdWString().c_str()));
        return made;
    }();
    return lesson;
}

CAtlString ThemeOpenFuzzText(const std::string& bytes)
{
    return MakeWideStringFromUTF8String(CAtlStringA(bytes.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    ThemeOpenFuzzLesson& lesson = ThemeOpenFuzzSetUp();
    IGroupListModel& groups = *lesson.document->GetGroupListModel();
    IPageListModel& pages = *lesson.document->GetPageListModel();
    SetThemeForAllGroups(lesson.document.get(), tagTHEMEID());
    for (const PAGE_ID& page : lesson.pages)
        pages.GetPageModel(page)->SetPageTheme(boost::shared_ptr<CScrivletTheme>());

    // Pairs of key and save name, the even pairs for groups, the odd ones
    // for pages; a key of one digit names a group or page of the lesson, "A"
    // the whole lesson.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 16);
    CAtlMap<CAtlString, CAtlString> groupThemes, pageThemes;
    size_t allowed = 0;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const bool group = (i / 2) % 2 == 0;
        const std::string& key = parts[i];
        CAtlString name = ThemeOpenFuzzText(parts[i + 1]);
        CAtlString id = ThemeOpenFuzzText(key);
        if (key.size() == 1 && key[0] >= '0' && key[0] <= '3')
            id = group ? lesson.groups[size_t(key[0] - '0') % 2].GetText()
                       : lesson.pages[size_t(key[0] - '0')].GetText();
        else if (group && key == "A")
            id = CAtlString(L"All Groups");
        (group ? groupThemes : pageThemes).SetAt(id, name);
    }
    for (CAtlMap<CAtlString, CAtlString>* map : { &groupThemes, &pageThemes }) {
        for (POSITION at = map->GetStartPosition(); at;)
            allowed += map->GetNextValue(at) == CAtlString(L"theme0") ? 1 : 0;
    }

    CScrivletThemeController themes(lesson.document.get());
    FUZZ_CHECK(themes.LoadThemeOnFileOpen(lesson.unpacked, groupThemes, pageThemes) == 0);

    // No theme but from the one saved theme inside "themes".
    size_t made = 0;
    while (
        made <= allowed && themes.GetThemeFromThemeID(CAtlString((L"theme" + std::to_wstring(made)).c_str())))
        ++made;
    FUZZ_CHECK(made <= allowed);
    for (const PAGE_ID& page : lesson.pages) {
        CAtlString name;
        const bool named = pageThemes.Lookup(page.GetText(), name) && name == CAtlString(L"theme0");
        FUZZ_CHECK(named || !pages.GetPageModel(page)->IsThemeAppliedOnAPage());
    }
    CAtlString whole;
    const bool lessonNamed
        = groupThemes.Lookup(CAtlString(L"All Groups"), whole) && whole == CAtlString(L"theme0");
    for (const tagGROUPID& group : lesson.groups) {
        CAtlString name;
        const bool named = groupThemes.Lookup(group.GetText(), name) && name == CAtlString(L"theme0");
        FUZZ_CHECK(named || lessonNamed || groups.GetGroup(group)->GetGroupTheme().IsEmpty());
    }
    return 0;
}
