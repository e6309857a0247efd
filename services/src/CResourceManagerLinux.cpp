/*
 * Translates interface texts with tables read from a product's .strings file in the folder of the
 * current language. Initialize turns the language id into a folder, then _LoadResources reads the
 * UTF-16 file and lets _GetToken cut it into alternating keys and values. Each pair goes into two
 * maps, one from key to translation and one back, which the lookup methods use. Lookups that find
 * nothing return the text they were given.
 */
#include "CResourceManagerLinux.h"

#include "CFileManipulator.h"
#include "CLanguageTools.h"
#include "COrvanFilePath.h"
#include "Language.h"

#include <QDate>
#include <QLocale>
#include <memory>
#include <vector>

namespace {

// The closing zero is a delimiter itself and is included in the count, so a zero unit in the text
// separates tokens too.
const wchar_t kDelimiters[] = { L'=', L';', L' ', L'\t', L'\r', L'\n', L'\0' };
constexpr unsigned int kDelimiterCount = sizeof(kDelimiters) / sizeof(kDelimiters[0]);

bool isDelimiter(unsigned short unit, const wchar_t* delimiters, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        if (static_cast<wchar_t>(unit) == delimiters[i])
            return true;
    }
    return false;
}

} // namespace

CResourceManagerLinux::CResourceManagerLinux()
    : m_translations(17, 0.75f, 0.25f, 2.25f, 10)
    , m_reverseTranslations(17, 0.75f, 0.25f, 2.25f, 10)
{
}

// The result says whether the language folder exists, not whether strings were loaded from it; the
// HRESULT of _LoadResources is not passed on.
bool CResourceManagerLinux::Initialize(
    unsigned int languageId, const COrvanDirectoryPath& folder, const CAtlString& product)
{
    // Taken before the member is overwritten, as the comparison below decides whether the tables
    // are kept or emptied.
    const unsigned int previous = m_languageId;
    m_languageId = languageId;
    if (folder.IsEmptyPath())
        return false;
    const bool found = _InitLocale(folder);
    // Looked for even without the folder: the tables follow the language.
    _LoadResources(m_languageFolder, product, languageId == previous);
    return found;
}

bool CResourceManagerLinux::_InitLocale(const COrvanDirectoryPath& folder)
{
    m_localeName = CLanguageTools::GetLocaleName(m_languageId);
    // The code comes from the language file and becomes a folder name.
    if (!LanguageXml::Language::IsSafeCode(QString(m_localeName))) {
        // With the folder emptied, _LoadResources still clears the tables for a new language but
        // stops before it looks for a file.
        m_languageFolder.Empty();
        return false;
    }
    m_languageFolder = folder;
    m_languageFolder.AddDirectoryToPath(m_localeName);
    return m_languageFolder.DirectoryExists();
}

HRESULT CResourceManagerLinux::_LoadResources(
    const COrvanDirectoryPath& folder, const CAtlString& product, bool keepExisting)
{
    // Under the same language the new file is merged into the tables, so several products can be
    // loaded one after another. A key that occurs again takes the later translation.
    if (!keepExisting) {
        m_translations.RemoveAll();
        m_reverseTranslations.RemoveAll();
    }
    // An empty folder would make the product's name a relative path.
    if (folder.IsEmptyPath())
        return E_INVALIDARG;
    CAtlString name(product);
    name += L".strings";
    const COrvanFilePath file = folder.CreateFilePath(name);
    if (!file.FileExists())
        return E_INVALIDARG;

    unsigned char* raw = nullptr;
    const uint32_t count = CFileManipulator::ReadFileIntoBuffer(file, &raw);
    // Takes ownership of the buffer at once, so that each return below frees it.
    std::unique_ptr<unsigned char[]> bytes(raw);
    if (count == 0 || !bytes)
        return E_INVALIDARG;

    // FE FF marks big-endian text. After swapping, the loop below can read both kinds as
    // little-endian: 00 41 becomes 41 00 and yields 0x0041.
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        _SwapBytes(bytes.get(), count);

    // Unit 0 is taken to be the byte-order mark; a trailing odd byte is ignored.
    const uint32_t unitCount = count / 2;
    // The check keeps the unsigned subtraction from wrapping when the file holds no complete unit.
    std::vector<unsigned short> text(unitCount > 1 ? unitCount - 1 : 0);
    for (uint32_t i = 1; i < unitCount; ++i)
        text[i - 1] = static_cast<unsigned short>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    bytes.reset();

    const unsigned int length = static_cast<unsigned int>(text.size());
    std::vector<wchar_t> key(kTokenSize);
    std::vector<wchar_t> value(kTokenSize);
    unsigned int position = 0;
    // Each round reads one key and one value. In "OK" = "Gut"; the blank after the first quoted
    // text ends the key, the equals sign and the next blank are skipped as leading delimiters, and
    // the semicolon ends the value.
    for (;;) {
        position
            = _GetToken(text.data(), position, length, key.data(), kTokenSize, kDelimiters, kDelimiterCount);
        // A key cut off by the end of the text has no value and is dropped.
        if (position == kEndOfText)
            break;
        const unsigned int next = _GetToken(
            text.data(), position, length, value.data(), kTokenSize, kDelimiters, kDelimiterCount);
        CAtlString keyText(key.data());
        StandardString(keyText);
        if (!keyText.IsEmpty()) {
            const CAtlString valueText(value.data());
            m_translations.SetAt(keyText, valueText);
            // When two keys share a translation, the reverse table keeps the later key.
            m_reverseTranslations.SetAt(valueText, keyText);
        }
        // Checked only after storing, so a last value without a closing delimiter still counts.
        if (next == kEndOfText)
            break;
        position = next;
    }
    return S_OK;
}

// Copies the next token into the buffer and returns the position behind the delimiter that ended
// it, or kEndOfText. Quotes and comments do not end a token: ab"c d"e comes out as the single
// token abc de. The text need not be zero-terminated, since each read is checked against length.
unsigned int CResourceManagerLinux::_GetToken(const unsigned short* text, unsigned int position,
    unsigned int length, wchar_t* token, unsigned int tokenSize, const wchar_t* delimiters,
    unsigned int delimiterCount)
{
    unsigned int held = 0;
    // Characters beyond the buffer are dropped; the token stays terminated.
    // The units of a surrogate pair, written out or escaped, become the one
    // character they encode: wchar_t holds every code point.
    auto append = [&](wchar_t character) {
        const unsigned int unit = static_cast<unsigned int>(character);
        if (unit >= 0xDC00 && unit <= 0xDFFF && held > 0) {
            const unsigned int high = static_cast<unsigned int>(token[held - 1]);
            if (high >= 0xD800 && high <= 0xDBFF) {
                // For the pair D83D DE00 the high unit gives 0x3D << 10 = 0xF400 and the low one
                // 0x200, which with 0x10000 makes 0x1F600. It replaces the high unit already
                // stored, so the token does not grow.
                token[held - 1] = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
        }
        // One place stays reserved for the terminating zero.
        if (held + 1 < tokenSize)
            token[held++] = character;
    };
    auto terminate = [&]() {
        if (tokenSize > 0)
            token[held] = 0;
    };

    bool quoted = false;
    while (position < length) {
        const unsigned short unit = text[position++];
        // Inside quotes, delimiters and comment marks are ordinary characters; only a quote or a
        // backslash has a meaning there.
        if (quoted) {
            if (unit == u'"') {
                quoted = false;
            } else if (unit == u'\\') {
                wchar_t character = 0;
                if (_GetEscapedCharacter(text, position, length, character))
                    append(character);
            } else {
                append(unit);
            }
            continue;
        }
        if (unit == u'"') {
            quoted = true;
            continue;
        }
        if (unit == u'/' && position < length && text[position] == u'/') {
            // Runs to the next line feed, which it consumes.
            while (position < length && text[position] != u'\n')
                ++position;
            if (position < length)
                ++position;
            continue;
        }
        if (unit == u'/' && position < length && text[position] == u'*') {
            ++position;
            while (position < length
                && !(text[position] == u'*' && position + 1 < length && text[position + 1] == u'/'))
                ++position;
            // At a closing mark the position stands on its star, so two units are skipped. An
            // unclosed comment swallows the rest of the text.
            position = position < length ? position + 2 : length;
            continue;
        }
        if (isDelimiter(unit, delimiters, delimiterCount)) {
            // Runs of delimiters separate tokens like one.
            if (held == 0)
                continue;
            terminate();
            return position;
        }
        append(unit);
    }
    // The text ran out, but the buffer may still hold a last token, which the caller can use
    // despite kEndOfText.
    terminate();
    return kEndOfText;
}

// Called with position just behind the backslash and moves it past the whole escape. It fails only
// when the backslash was the last unit, and then nothing is added to the token.
bool CResourceManagerLinux::_GetEscapedCharacter(
    const unsigned short* text, unsigned int& position, unsigned int length, wchar_t& character)
{
    if (position >= length)
        return false;
    const unsigned short unit = text[position++];
    switch (unit) {
    case u'"':
        character = L'"';
        break;
    case u'\\':
        character = L'\\';
        break;
    case u'n':
        character = L'\n';
        break;
    case u'r':
        character = L'\r';
        break;
    case u't':
        character = L'\t';
        break;
    case u'u': {
        // Always four units; one that is not a digit (or is past the end)
        // counts as 0 at its place.
        unsigned int code = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned int digit = 0xFFFFFFFF;
            if (position < length)
                digit = _GetHexValue(text[position++]);
            // Each digit shifts the earlier ones up by one hex place: 00e9 gives 14 * 16 + 9 =
            // 233, which is 0xE9.
            code = code * 16 + (digit == 0xFFFFFFFF ? 0 : digit);
        }
        character = static_cast<wchar_t>(code);
        break;
    }
    default:
        // Unknown escapes keep the escaped character.
        character = static_cast<wchar_t>(unit);
        break;
    }
    return true;
}

unsigned int CResourceManagerLinux::_GetHexValue(unsigned short unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    // Lies outside the digit values 0 to 15, so callers can tell it from a real digit.
    return 0xFFFFFFFF;
}

void CResourceManagerLinux::_SwapBytes(unsigned char* bytes, unsigned int count)
{
    // An odd count is not UTF-16 at all; leave it as it is.
    if (bytes == nullptr || count == 0 || count % 2 != 0)
        return;
    for (unsigned int i = 0; i + 1 < count; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

CAtlString CResourceManagerLinux::GetTranslatedString(const char* key, const char* context)
{
    IOrvanResourceManager* self = this;
    // A null key is looked up as an empty text.
    return self->GetTranslatedString(CAtlString(key ? key : ""), context);
}

// Tries the key as given, then in its decoded form, and finally returns the key itself. An empty
// translation counts as missing, so the key is shown instead of a blank.
CAtlString CResourceManagerLinux::GetTranslatedString(const CAtlString& key, const char* /*context*/)
{
    CAtlString text;
    if (m_translations.Lookup(key, text) && !text.IsEmpty())
        return text;
    // Keys are stored with their entities decoded.
    CAtlString standard(key);
    if (StandardString(standard) && m_translations.Lookup(standard, text) && !text.IsEmpty())
        return text;
    return key;
}

CAtlString CResourceManagerLinux::GetTranslatedDate(const char* date)
{
    // Takes dates such as 2024-3-7. The output follows the application's default QLocale, not
    // m_languageId; a date that does not parse gives an empty text.
    const QDate parsed = QDate::fromString(QString::fromLatin1(date ? date : ""), QStringLiteral("yyyy-M-d"));
    return CAtlString(QLocale().toString(parsed, QLocale::LongFormat));
}

CAtlString CResourceManagerLinux::GetUnTranslatedString(CAtlString text)
{
    CAtlString key;
    if (m_reverseTranslations.Lookup(text, key) && !key.IsEmpty())
        return key;
    return text;
}

// Accepts a comment made up solely of the listed product names, in exact case and separated by
// blanks: "Voxtal Tandrel" passes, "Voxtal beta" does not. An empty comment passes as well.
bool CResourceManagerLinux::isCommentValid(CAtlString comment)
{
    int start = 0;
    // Tokenize moves start forward and sets it to -1 once no word is left. That last call returns
    // an empty text, which is why empty words are let through.
    while (start >= 0) {
        const CAtlString word = comment.Tokenize(L" ", start);
        if (!word.IsEmpty() && word != L"Scrivlet" && word != L"Voxtal" && word != L"Tandrel")
            return false;
    }
    return true;
}
