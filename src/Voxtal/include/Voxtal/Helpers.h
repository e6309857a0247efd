#pragma once

// Free services of the response-system library that belong to no data type.

#include "Voxtal/StringBuffer.h"

#include <cstdint>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END
#include <vector>

namespace Voxtal::Helpers {

// Starting programs is not supported here: always -1, a failed launch.
int Launch(const char16_t* program, int show);
// Empty on this platform.
StringBuffer GetApplicationDirectory();

// The online help address for a language (percent-encoded), ending in
// "context=" for the caller to complete. The server's host is a setting.
StringBuffer HelpUrl(StringBuffer language);
// Preference value naming the help server's host.
inline constexpr const char16_t* HelpServerValue = u"HelpServer";
inline constexpr const char16_t* DefaultHelpServer = u"orvan.example";

// "plaintext", else "Student #number", else "Anonymous"; "(none)" for null.
StringBuffer GetDisplayTextForStudent(xercesc::DOMElement* student);

// Sends body, and the file at attachmentPath when that is not empty, by
// SMTP to port 25 of server. True when the server accepted the message.
// Header values holding CR or LF are refused before connecting.
bool EmailFileAsAttachment(const char16_t* server, const char16_t* fromAddress, const char16_t* fromName,
    const char16_t* toAddress, const char16_t* toName, const char16_t* subject, const char16_t* body,
    const char16_t* attachmentPath, const char16_t* attachmentType);
// Tests talk to a local server on another port and wait less for it.
void SetMailServerForTesting(int port, int deadlineMilliseconds);

// Compresses source into target as gzip. The target is replaced only by a
// complete result (an atomic save): False, with the old target whole or no
// target at all, when either file cannot be opened, the copy fails or both
// paths name the same file.
bool GzipFile(const char16_t* source, const char16_t* target);
// Inflates gzip data (other data is copied unchanged), replacing the target
// the same way. False, with the old target whole, on a read or write
// error, for one file as source and target, or when the output would
// exceed maxInflatedSize: outside files may claim any ratio.
bool GunzipFile(const char16_t* source, const char16_t* target);
bool GunzipFile(const char16_t* source, const char16_t* target, std::uint64_t maxInflatedSize);

// Splits on tabs and spaces; single and double quotes group, nothing escapes.
void CommandLineToArgv(const char16_t* commandLine, std::vector<StringBuffer>& arguments);

// False for a null or empty path.
bool FileExists(const char16_t* path);

// Nothing to start on this platform.
bool EnsureHardwareServiceIsRunning();

// "http://localhost:" and the user's current base port (23456 when unset or
// outside 1 .. 65535).
StringBuffer SoftwareServiceUrl();
// True once the local software service answers there. When it does not,
// the program the machine-wide preference names (default
// "ResponseSoftwareService.app" in the application folder) is started
// without a shell, argv [path], and given five tries of 3 seconds. A path
// that is not absolute or not an executable regular file is a failed
// launch, logged as an error.
bool EnsureSoftwareServiceIsRunning();

} // namespace Voxtal::Helpers
