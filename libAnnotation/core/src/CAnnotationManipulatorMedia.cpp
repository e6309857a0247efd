// Page objects made for dropped or imported media: each is written as the
// element a page would hold and read back, so it comes out exactly as if it
// had been loaded.

#include "CAnnotationManipulator.h"
#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CSize.h"
#include "CXMLAnnotationHelper.h"
#include "FlashHeader.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// "%.6f" in the C locale whatever the user's locale is.
std::string MediaFloatText(float value)
{
    // Large enough for the longest finite float: a sign, 39 digits, the point and 6 decimals make
    // 47 characters. 1.5f gives "1.500000".
    char buffer[64];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    return std::string(buffer, done.ptr);
}

std::string MediaIntegerText(int64_t value)
{
    return std::to_string(value);
}

// One element with the given attributes, read back as an object.
HRESULT MediaCreateFromElement(const char* name,
    const std::vector<std::pair<const char*, std::string>>& attributes, const CAtlString& href,
    ITempFileManager* workingSet, IAnnotation4Base** result, void (*content)(IORVANXMLWriter*) = nullptr)
{
    // Checked before the writer is made; from here on *result is null unless an object was really
    // created.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    CComPtr<IORVANXMLWriter> writer;
    HRESULT made = IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    if (FAILED(made) || !writer)
        return FAILED(made) ? made : E_FAIL;
    writer->startElement(name);
    for (const auto& attribute : attributes)
        writer->WriteTextAttribute(attribute.first, attribute.second.c_str());
    // An empty link is left out for "flashpanel" only. Any other element gets its xlink:href even
    // when the text is empty.
    if (!href.IsEmpty() || std::strcmp(name, "flashpanel") != 0)
        writer->WriteTextAttributeW("xlink:href", href.GetString());
    // Runs between the start and end of the element, so whatever it writes is nested inside. It
    // must close each element it opens.
    if (content)
        content(writer);
    writer->endElement(name);
    const CAtlStringA xml = writer->get_output();
    IAnnotation4Base* object = nullptr;
    made = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), workingSet, &object, false);
    if (FAILED(made)) {
        // The reader may hand back an object together with a failure; its reference is dropped
        // here, because the caller sees null.
        if (object)
            object->Release();
        return made;
    }
    *result = object;
    return made;
}

// Shared by Flash files and videos, which differ only in element name and in how they were
// measured. The object starts at the page origin.
HRESULT MediaCreateMovie(const char* name, CSize measured, const CAtlString& href,
    ITempFileManager* workingSet, IAnnotation4Base** result)
{
    int64_t width = 0;
    int64_t height = 0;
    CAnnotationManipulator::SizeMovie(measured.cx, measured.cy, width, height);
    return MediaCreateFromElement(name,
        { { "x", "0" }, { "y", "0" }, { "width", MediaIntegerText(width) },
            { "height", MediaIntegerText(height) } },
        href, workingSet, result);
}

// A decimal integer at the start of text, spaces before it skipped; false
// when there are no digits. Values beyond int are held at its limits.
bool MediaReadInteger(const std::string& text, int& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // Steps over either sign, and remembers only a minus.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Leaves value untouched, which lets a caller keep its default. " 640px" reads as 640, while
    // "px" or a lone "-" fails.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    int64_t number = 0;
    // Held at one above the int maximum after each digit, so the next multiplication by ten can't
    // overflow 64 bits however long the text is. The extra one lets -2147483648 through unchanged.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number
            = std::min<int64_t>(number * 10 + (text[i] - '0'), int64_t(std::numeric_limits<int>::max()) + 1);
    number = negative ? -number : number;
    value
        = int(std::clamp<int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

// The one page of the folder, as the first pattern with exactly one match
// finds it.
COrvanFilePath MediaFindPage(const COrvanDirectoryPath& folder)
{
    // The order matters: a folder with a single page needs no special name. With several, a lone
    // default.htm wins over a lone index.htm. If no pattern has exactly one match, the result is
    // an empty path.
    for (const wchar_t* pattern : { L"*.htm*", L"default.htm*", L"index.htm*" }) {
        CAtlArray<COrvanFilePath> files;
        folder.FindFilesInDirectory(pattern, files);
        if (files.GetCount() == 1)
            return files[0];
    }
    return {};
}

// The viewport hint sits in the page's head: only its start is read.
void MediaReadViewport(const COrvanFilePath& page, int& width, int& height)
{
    // Every early return leaves width and height as the caller set them.
    std::unique_ptr<QFile> file = CFileManipulator::OpenRegularFile(page);
    if (!file)
        return;
    const QByteArray start = file->read(CAnnotationManipulator::MaxHtmlHintBytes);
    // Compared byte for byte, so other spacing, quoting or letter case is not found.
    static const char marker[] = "<meta name=\"orvan-sv-viewport\" content=\"";
    const int at = start.indexOf(marker);
    if (at < 0)
        return;
    // sizeof counts the literal's terminating zero, hence the minus one.
    const int from = at + int(sizeof marker - 1);
    // The closing quote must also lie within the bytes read; a hint cut off by the limit is
    // ignored as a whole.
    const int end = start.indexOf('"', from);
    if (end < 0)
        return;
    const std::string content(start.constData() + from, size_t(end - from));
    // Content such as "width:640;height:480" is cut into items at the semicolons and into name and
    // number at the colon. A later item overrides an earlier one.
    for (const std::string& item : split(content, ';')) {
        const std::vector<std::string> parts = split(item, ':');
        // Needs exactly a name and a value. "width:" yields one piece and "width:640:2" three, so
        // both are passed over.
        if (parts.size() != 2)
            continue;
        // The name only has to contain the word, so spaces around it do no harm.
        if (parts[0].find("width") != std::string::npos)
            MediaReadInteger(parts[1], width);
        if (parts[0].find("height") != std::string::npos)
            MediaReadInteger(parts[1], height);
    }
}

// A movie that is there but is no regular file (a FIFO, a device, a
// folder) is refused at once: nothing is made that would wait on it.
HRESULT MediaRefuseOddFile(const COrvanFilePath& file)
{
    struct stat status;
    // The order of the tests matters: status is filled only once StatFile has succeeded. An empty
    // path or a file that can't be examined is let through with S_OK.
    if (!file.IsEmptyPath() && CFileManipulator::StatFile(file, &status) == 0 && !S_ISREG(status.st_mode))
        return E_INVALIDARG;
    return S_OK;
}

// Content callback for the vote feedback panel. It closes both of its elements, as the caller
// closes only the panel itself.
void MediaVoteFeedbackVariables(IORVANXMLWriter* writer)
{
    writer->startElement("variables");
    writer->startElement("variable");
    writer->WriteTextAttribute("name", "anonymous");
    writer->WriteTextAttribute("value", "no");
    writer->endElement("variable");
    writer->endElement("variables");
}

} // namespace

// Appends to pieces without clearing it and returns the same vector. "a;;b" gives "a", "" and "b";
// a delimiter at the very end adds no empty piece, and empty text adds nothing.
std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& pieces)
{
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}

std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    split(text, delimiter, pieces);
    return pieces;
}

// Widths up to 780 keep their size; anything wider becomes 800 wide with the height in proportion,
// rounded down. 1600 by 900 becomes 800 by 450, and 790 by 395 grows slightly to 800 by 400.
void CAnnotationManipulator::SizeMovie(int64_t width, int64_t height, int64_t& newWidth, int64_t& newHeight)
{
    // Negative sizes count as zero. They then take the early return, so the division below always
    // has a width above 780.
    width = std::max<int64_t>(width, 0);
    height = std::max<int64_t>(height, 0);
    if (width <= 780) {
        newWidth = width;
        newHeight = height;
        return;
    }
    newWidth = 800;
    // 64 bits: a tall header would overflow 32.
    newHeight = height * 800 / width;
}

HRESULT CAnnotationManipulator::CreateAnnotationForFlashFile(const COrvanFilePath& movie,
    const CAtlString& href, ITempFileManager* workingSet, IAnnotation4Base** result)
{
    // Cleared first, so a refused file leaves null behind and not a stale pointer.
    if (result)
        *result = nullptr;
    // Must come before the movie is measured, which is the step that would open it.
    const HRESULT odd = MediaRefuseOddFile(movie);
    if (FAILED(odd))
        return odd;
    return MediaCreateMovie("flash", CalculateSizeOfFlashMovie(movie), href, workingSet, result);
}

HRESULT CAnnotationManipulator::CreateAnnotationForFlashVideo(
    const CAtlString& token, ITempFileManager* workingSet, IAnnotation4Base** result)
{
    if (result)
        *result = nullptr;
    // Without a working set the path is empty, which MediaRefuseOddFile accepts. The token itself
    // serves as the link.
    const COrvanFilePath file = workingSet ? workingSet->GetPathNameForToken(token) : COrvanFilePath();
    const HRESULT odd = MediaRefuseOddFile(file);
    if (FAILED(odd))
        return odd;
    return MediaCreateMovie("video", CalculateSizeOfFLV(file), token, workingSet, result);
}

HRESULT CAnnotationManipulator::CreateAnnotationForHtmlFile(
    const CAtlString& token, ITempFileManager* workingSet, IAnnotation4Base** result)
{
    // Used for each side the page gives no readable number for. Without any hint the object is 312
    // by 252 after the 12 added below.
    int width = 300;
    int height = 240;
    if (workingSet) {
        const COrvanDirectoryPath folder(workingSet->GetPathNameForToken(token).GetFilePathString());
        if (!folder.IsEmptyPath()) {
            const COrvanFilePath page = MediaFindPage(folder);
            if (!page.IsEmptyPath())
                MediaReadViewport(page, width, height);
        }
    }
    // The 12 is added in 64 bits, because a hint may be as large as the int maximum.
    return MediaCreateFromElement("g",
        { { "class", "html" }, { "x", "0" }, { "y", "0" }, { "width", MediaIntegerText(int64_t(width) + 12) },
            { "height", MediaIntegerText(int64_t(height) + 12) } },
        token, workingSet, result);
}

HRESULT CAnnotationManipulator::CreateVoteFeedbackAnnotation(
    const boost::shared_ptr<ITempFileManager>& workingSet, IAnnotation4Base** result)
{
    // The empty link means that no xlink:href is written for this element. A null result is turned
    // away inside MediaCreateFromElement.
    return MediaCreateFromElement("flashpanel",
        { { "x", "0" }, { "y", "0" }, { "width", "200" }, { "height", "200" },
            { "paneltype", "votefeedback" } },
        CAtlString(), workingSet.get(), result, &MediaVoteFeedbackVariables);
}

// Returns null on any failure; there is no error code to look at.
CComPtr<IAnnotation4Base> CAnnotationManipulator::CreateLearningObjectAnnotation(ITempFileManager* workingSet,
    CAtlString href, CAtlString title, float x, float y, float width, float height)
{
    CComPtr<IAnnotation4Base> object;
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return object;
    IAnnotation4Base* made = nullptr;
    // The title is wide text: written by the writer so it is escaped.
    writer->startElement("learningobject");
    writer->WriteTextAttributeW("title", title.GetString());
    writer->WriteTextAttribute("x", MediaFloatText(x).c_str());
    writer->WriteTextAttribute("y", MediaFloatText(y).c_str());
    writer->WriteTextAttribute("width", MediaFloatText(width).c_str());
    writer->WriteTextAttribute("height", MediaFloatText(height).c_str());
    writer->WriteTextAttributeW("xlink:href", href.GetString());
    writer->endElement("learningobject");
    const CAtlStringA xml = writer->get_output();
    // Attach takes over the reference without adding one. Both a success code and an object are
    // required; an object that arrives with a failure is released instead.
    if (SUCCEEDED(
            CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), workingSet, &made, false))
        && made)
        object.Attach(made);
    else if (made)
        made->Release();
    return object;
}
