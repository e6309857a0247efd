#pragma once

// What the configuration readers and writers share: strict UTF-8 attribute
// reading, the checks that keep names and paths of a configuration inside
// the folders they name, and loading and saving a TinyXML document.

#include "CAtlString.h"

class COrvanFilePath;
class TiXmlDocument;
class TiXmlElement;

namespace ConfigurationXml {

// The attribute decoded from UTF-8. An absent attribute gives an empty text
// and true (present, when given, is set to false); text that is not UTF-8
// gives false.
bool ReadAttribute(const TiXmlElement* element, const char* name, CAtlString& value, bool* present = nullptr);
// The text of the child element's attribute; empty when the child is absent.
bool ReadChildAttribute(const TiXmlElement* parent, const char* child, const char* name, CAtlString& value);
// A decimal int, surrounding blanks allowed; false for anything else.
bool ParseInt(const CAtlString& text, int& value);
// The concatenated text children of the element; false when not UTF-8.
bool ReadText(const TiXmlElement* element, CAtlString& value);

CAtlStringA Utf8(const CAtlString& text);
void SetAttribute(TiXmlElement* element, const char* name, const CAtlString& value);

// A path a configuration names for one of its files or folders: relative,
// and without a ".." component ("/" and "\" both separate). Empty passes.
bool IsContainedPath(const CAtlString& path);
// A name that becomes one folder or preference key: not "." or "..", no
// "/" or "\", also once made legal for folder names. Empty passes.
bool IsSafeName(const CAtlString& name);

// The text after the last "/".
CAtlString FileName(const CAtlString& path);
// A file value as written: a path given from outside the configuration
// (absolute) by its bare name, since the list places that file at the top;
// a path read from the configuration as it was, so its folder still holds.
CAtlString WrittenFileValue(const CAtlString& path);

// Parses the file under the process-wide parse guard; errorText says why not.
bool LoadDocument(TiXmlDocument& document, const COrvanFilePath& file, CAtlString& errorText);
// Prints the document and writes it through the foundation's XML writer,
// which puts the file in place only when it was written whole.
bool SaveDocument(const TiXmlDocument& document, const COrvanFilePath& file);

} // namespace ConfigurationXml
