#pragma once

// A qualified XML name split into prefix and local name, with the namespace
// URI it stands for. Names are split at their first ":" only and are not
// checked here: the DOM refuses bad names when something is created.

#include "Voxtal/StringBuffer.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XPathVariables;

class QName {
public:
    QName();
    QName(const char16_t* name, const char16_t* namespaceUri);
    // An unprefixed name keeps its bare qualified name and takes the prefix
    // on the side; a null name with a prefix gives "prefix:".
    QName(const char16_t* name, const char16_t* prefix, const char16_t* namespaceUri);
    // The URI is the binding of the prefix (the empty prefix for a bare
    // name); an unbound prefix gives no URI.
    QName(const char16_t* name, const XPathVariables& bindings);
    // A bare name takes the prefix the bindings give for the URI, if any; a
    // prefixed name keeps its prefix and takes the URI, or the prefix's
    // binding when no URI is given.
    QName(const char16_t* name, const char16_t* namespaceUri, const XPathVariables& bindings);
    explicit QName(xercesc::DOMNode* node);
    QName(const QName& other);
    QName& operator=(const QName& other);

    // With URIs on both sides by local name and URI, else by written name.
    bool operator==(const QName& other) const;
    bool operator!=(const QName& other) const;
    // With a URI by local name and URI; else with a prefix by local name and
    // prefix; a bare name matches a node without namespace or in the default
    // namespace in scope at it.
    bool operator==(xercesc::DOMNode* node) const;
    // Not the negation of == for names without URI: this one compares the
    // written names.
    bool operator!=(xercesc::DOMNode* node) const;

    StringBuffer QualifiedName;
    StringBuffer LocalName;
    StringBuffer Prefix;
    StringBuffer NamespaceUri;

private:
    void Split(const char16_t* name);
};

} // namespace Voxtal
