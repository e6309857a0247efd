/*
 * Turns a numeric cause, an optional file name and an optional detail into an exception with
 * readable text. The constructor builds that text once and stores it as UTF-8 for what(). Throw
 * raises the error directly, while ThrowSystem first adds the operating system's reason and error
 * number.
 */
#include "CZipException.h"

#include "ZipUtf8.h"

#include <cstring>

namespace {

const wchar_t* causeText(int cause)
{
    switch (cause) {
    case CZipException::noError:
        return L"No error";
    case CZipException::badZipFile:
        return L"Not a zip archive, or a damaged one";
    case CZipException::badCrc:
        return L"Entry data does not match its checksum";
    case CZipException::badIndex:
        return L"No entry with that index";
    case CZipException::cannotOpen:
        return L"The file cannot be opened or created";
    case CZipException::readError:
        return L"Read error";
    case CZipException::writeError:
        return L"Write error";
    case CZipException::unsafeEntry:
        return L"Entry refused: it would be written outside the target folder or is a link";
    case CZipException::notOpen:
        return L"The archive is not open";
    case CZipException::readOnly:
        return L"The archive is open read-only";
    case CZipException::badName:
        return L"The entry name cannot be converted";
    case CZipException::encrypted:
        return L"Encrypted entries are not supported";
    case CZipException::tooLarge:
        return L"Entry refused: it is larger than allowed";
    case CZipException::overlappingEntries:
        return L"Archive refused: its entries overlap each other or the central directory";
    case CZipException::tooManyEntries:
        return L"Archive refused: it holds more entries than allowed";
    case CZipException::tooLargeInTotal:
        return L"Archive refused: its entries together are larger than allowed";
    case CZipException::notRemoved:
        return L"The file cannot be removed";
    case CZipException::notRenamed:
        return L"The file cannot be renamed";
    // The cause is a plain int, so a value outside the enumerators still gets a text.
    default:
        return L"Unknown zip error";
    }
}

} // namespace

CZipException::CZipException(int cause, const wchar_t* fileName, const CZipString& detail)
    : m_iCause(cause)
    , m_szFileName(fileName ? fileName : L"")
    , m_detail(detail)
{
    // The description reads the cause, file name and detail, so they must be set first. Storing
    // the result gives what() a pointer that stays valid with this object, with no conversion
    // inside a noexcept function.
    m_what = ZipInternal::toUtf8(GetErrorDescription());
}

// Empty parts are dropped with their punctuation: badCrc with detail "x" and file "a.zip" gives
// "Entry data does not match its checksum (x): a.zip".
CZipString CZipException::GetErrorDescription() const
{
    CZipString text(causeText(m_iCause));
    if (!m_detail.IsEmpty())
        text += CZipString(L" (") + m_detail + L")";
    if (!m_szFileName.IsEmpty())
        text += CZipString(L": ") + m_szFileName;
    return text;
}

const char* CZipException::what() const noexcept
{
    return m_what.c_str();
}

void CZipException::Throw(int cause, const wchar_t* fileName, const CZipString& detail)
{
    throw CZipException(cause, fileName, detail);
}

void CZipException::ThrowSystem(int cause, int systemError, const wchar_t* fileName)
{
    char text[256] = "";
    // This form of strerror_r returns the message pointer, which may refer to a static string and
    // leave text unfilled, so the result is what gets used.
    const char* reason = strerror_r(systemError, text, sizeof text);
    CZipException error(cause, fileName, ZipInternal::fromUtf8(reason ? reason : text));
    // The constructor takes no system error number, so it is set before the throw copies the
    // object.
    error.m_iSystemError = systemError;
    throw error;
}
