/*
 * Fills a page template with a list of links by replacing markers written as HTML comments.
 * SafeLinks first turns raw link and title pairs into escaped entries, keeping only web addresses.
 * Build then copies the template, adds the number of entries to the base number found in the
 * subtitle marker, and puts in either the list or a hint that there are no links. ReadMarkerNumber
 * and ReplaceMarker both find a marker through findOpening, and a marker that is absent leaves the
 * page as it was.
 */
#include "OnlineResourcesPage.h"

#include "CGallery.h"
#include "IGalleryDisplayResources.h"
#include "ORVANSaxString.h"

#include <QCoreApplication>
#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>

namespace {

const char* const SubtitleMarker = "INSERT_SUBTITLE_HERE";
const char* const CountMarker = "INSERT_MYRESOURCES_COUNT_HERE";
const char* const ListMarker = "INSERT_MYRESOURCES_HERE";
const char* const StartMarker = "MYRESOURCES_START";
const char* const EndMarker = "MYRESOURCES_END";

// The English text is translated only when there are no display resources; a text from the
// resources is used even if it is empty.
CAtlString pageDisplayString(eGalleryString id, const char* english)
{
    if (const boost::shared_ptr<IGalleryDisplayResources> resources = CGallery::DisplayResources)
        return resources->GetString(id);
    const QString text = QCoreApplication::translate("QObject", english);
    return CAtlString(text.toStdWString().c_str());
}

std::string escaped(const CAtlString& text)
{
    const CAtlStringA bytes = CGallery::UTF8XML(text);
    return std::string(bytes.GetString(), static_cast<size_t>(bytes.GetLength()));
}

// Trimming matters to isWebAddress, which compares from the first character: a leading blank would
// make a good address fail.
CAtlString decodedAndTrimmed(const CAtlStringA& raw)
{
    CAtlString text = ORVANSaxString(raw.GetString(), static_cast<unsigned long>(raw.GetLength())).value();
    text.Trim();
    return text;
}

bool isWebAddress(const CAtlString& address)
{
    const wchar_t* text = address.GetString();
    return wcsncasecmp(text, L"http://", 7) == 0 || wcsncasecmp(text, L"https://", 8) == 0;
}

// Where the first "<!-- name" begins and its name ends; false without one
// followed by two more bytes.
bool findOpening(const std::string& page, const char* name, size_t& at, size_t& nameEnd)
{
    const std::string opening = std::string("<!-- ") + name;
    at = page.find(opening);
    if (at == std::string::npos)
        return false;
    nameEnd = at + opening.size();
    return nameEnd + 2 <= page.size();
}

std::string number(long long value)
{
    return std::to_string(value);
}

} // namespace

std::vector<OnlineResourcesPage::Entry> OnlineResourcesPage::SafeLinks(
    const CAtlArray<_GetOnlineResourcesXmlHelper::Link>& links)
{
    std::vector<Entry> entries;
    for (size_t i = 0; i < links.GetCount(); ++i) {
        const CAtlString link = decodedAndTrimmed(links[i].first);
        // "javascript:", "file:" and the like would run or read something
        // from a page the gallery opens locally.
        if (!isWebAddress(link))
            continue;
        CAtlString title = decodedAndTrimmed(links[i].second);
        // A title of nothing but blanks is empty after trimming, so the address is shown instead.
        if (CGallery::IsEmptyString(title.GetString()))
            title = link;
        // Both texts are escaped here because Build pastes them into the markup unchanged.
        entries.push_back(Entry { escaped(link), escaped(title) });
    }
    return entries;
}

// Replaces the first such marker from its "<!--" through its "-->", along with anything written
// after the name.
bool OnlineResourcesPage::ReplaceMarker(std::string& page, const char* name, const std::string& replacement)
{
    size_t at = 0;
    size_t nameEnd = 0;
    if (!findOpening(page, name, at, nameEnd))
        return false;
    // The closing's '>' lies two or more bytes after the name.
    const size_t close = page.find(" -->", nameEnd - 1);
    if (close == std::string::npos)
        return false;
    // The 4 is the length of " -->", so the closing goes too.
    page.replace(at, close + 4 - at, replacement);
    return true;
}

// Reads an optional sign and digits after the name, skipping blanks: "<!-- NAME -3 -->" gives -3.
// Without a digit it returns false and leaves value alone.
bool OnlineResourcesPage::ReadMarkerNumber(const std::string& page, const char* name, long long& value)
{
    size_t at = 0;
    size_t p = 0;
    if (!findOpening(page, name, at, p))
        return false;
    while (p < page.size() && std::isspace(static_cast<unsigned char>(page[p])))
        ++p;
    bool negative = false;
    if (p < page.size() && (page[p] == '+' || page[p] == '-'))
        negative = page[p++] == '-';
    if (p >= page.size() || !std::isdigit(static_cast<unsigned char>(page[p])))
        return false;
    long long read = 0;
    for (; p < page.size() && std::isdigit(static_cast<unsigned char>(page[p])); ++p) {
        // An int is all the count can be; longer runs of digits stop there.
        if (read < INT_MAX)
            read = read * 10 + (page[p] - '0');
    }
    // The loop can step past the limit once: 99999999999 stops growing at 9999999999 and is cut to
    // 2147483647 here.
    if (read > INT_MAX)
        read = INT_MAX;
    value = negative ? -read : read;
    return true;
}

std::string OnlineResourcesPage::Build(const char* data, size_t length, const std::vector<Entry>& links)
{
    std::string page(data, length);
    const long long count = static_cast<long long>(links.size());

    long long base = 0;
    // Without a readable number the subtitle marker stays in the page, where a browser shows
    // nothing for it.
    if (ReadMarkerNumber(page, SubtitleMarker, base)) {
        // A base of 4 and 3 links give "7 items"; the singular text is for a sum of exactly 1.
        const long long items = base + count;
        CAtlString subtitle;
        if (items == 0) {
            subtitle = pageDisplayString(eGalleryStringNoItems, "0 items");
        } else if (items == 1) {
            subtitle = pageDisplayString(eGalleryStringOneItem, "1 item");
        } else {
            // The translated text is not used as a format: a translation
            // with other conversions would read arguments that are not there.
            subtitle = pageDisplayString(eGalleryStringItemCount, "%d items");
            subtitle.Replace(L"%d", CAtlString(std::to_wstring(items).c_str()).GetString());
        }
        ReplaceMarker(page, SubtitleMarker, escaped(subtitle));
    }

    if (count > 0) {
        ReplaceMarker(page, CountMarker, number(count));
        std::string list = "<ul>\r\n";
        for (const Entry& entry : links)
            list += "<li><a href=\"" + entry.href + "\" target=\"_blank\">" + entry.text + "</a></li>\r\n";
        list += "</ul>\r\n";
        ReplaceMarker(page, ListMarker, list);
        // The end marker is left in place, being an HTML comment that shows nothing.
        ReplaceMarker(page, StartMarker, std::string());
    } else {
        ReplaceMarker(page, ListMarker,
            escaped(pageDisplayString(
                eGalleryStringAddLinksHint, "A system administrator can add links to this section.")));
        // If this marker lies inside the section hidden below, its own "-->" would end that
        // comment early.
        ReplaceMarker(page, CountMarker, std::string());
        // The section between the two becomes one comment.
        ReplaceMarker(page, StartMarker, "<!-- ");
        // "<!-- MYRESOURCES_START -->X<!-- MYRESOURCES_END -->" has become "<!-- X -->" after
        // this.
        ReplaceMarker(page, EndMarker, " -->");
    }
    return page;
}
