/*
 * Splits XML names into prefix, local name and namespace URI, and compares them with each other
 * and with DOM nodes. The constructors differ in where the namespace comes from: an argument, a
 * table of bindings looked up by prefix, or a node. Comparison goes by namespace URI where it is
 * known and otherwise falls back on the names as written.
 */
#include "Voxtal/QName.h"

#include "Voxtal/XPathVariables.h"

#include <xercesc/dom/DOMNode.hpp>

using xercesc::DOMNode;

namespace Voxtal {

namespace {

bool Same(const char16_t* a, const char16_t* b)
{
    return CompareStringLiterals(a, b, false);
}

// Nodes made without namespaces have no local name.
const char16_t* NodeLocalName(DOMNode* node)
{
    const char16_t* local = node->getLocalName();
    return local ? local : node->getNodeName();
}

} // namespace

QName::QName() = default;

QName::QName(const char16_t* name, const char16_t* namespaceUri)
{
    if (!IsEmptyString(name))
        Split(name);
    if (namespaceUri)
        NamespaceUri = namespaceUri;
}

QName::QName(const char16_t* name, const char16_t* prefix, const char16_t* namespaceUri)
{
    if (!IsEmptyString(name)) {
        Split(name);
        // A prefix written in the name wins. One from the argument is stored without being added
        // to QualifiedName.
        if (Prefix.isEmpty() && !IsEmptyString(prefix))
            Prefix = prefix;
    } else if (!IsEmptyString(prefix)) {
        // With a prefix alone the qualified name is the prefix and a colon, such as "p:".
        Prefix = prefix;
        QualifiedName = Prefix;
        QualifiedName.append(u':');
    }
    if (!IsEmptyString(namespaceUri))
        NamespaceUri = namespaceUri;
}

QName::QName(const char16_t* name, const XPathVariables& bindings)
{
    if (IsEmptyString(name))
        return;
    Split(name);
    // An unprefixed name is looked up under the empty prefix.
    NamespaceUri = bindings[static_cast<const char16_t*>(Prefix)];
}

QName::QName(const char16_t* name, const char16_t* namespaceUri, const XPathVariables& bindings)
{
    if (IsEmptyString(name)) {
        if (!IsEmptyString(namespaceUri))
            NamespaceUri = namespaceUri;
        return;
    }
    Split(name);
    // With a prefix in the name, a URI passed in wins over the one bound to that prefix.
    if (!Prefix.isEmpty()) {
        NamespaceUri
            = !IsEmptyString(namespaceUri) ? namespaceUri : bindings[static_cast<const char16_t*>(Prefix)];
        return;
    }
    if (IsEmptyString(namespaceUri))
        return;
    NamespaceUri = namespaceUri;
    // The name has no prefix here, so the bindings are searched the other way, from URI to prefix.
    Prefix = bindings.GetKey(namespaceUri);
    // A URI no binding names keeps the bare name rather than ":name".
    if (!Prefix.isEmpty()) {
        QualifiedName = Prefix;
        QualifiedName.append(u':');
        QualifiedName.append(LocalName);
    }
}

QName::QName(DOMNode* node)
{
    if (!node)
        return;
    LocalName = node->getLocalName();
    Prefix = node->getPrefix();
    NamespaceUri = node->getNamespaceURI();
    if (!Prefix.isEmpty()) {
        QualifiedName = Prefix;
        QualifiedName.append(u':');
        QualifiedName.append(LocalName);
    } else if (NamespaceUri.isEmpty()) {
        // With neither prefix nor namespace the node's name is taken whole, and it also serves as
        // local name when the node has none.
        QualifiedName = node->getNodeName();
        if (!node->getLocalName())
            LocalName = QualifiedName;
    } else {
        QualifiedName = LocalName;
    }
}

QName::QName(const QName& other) = default;
QName& QName::operator=(const QName& other) = default;

void QName::Split(const char16_t* name)
{
    QualifiedName = name;
    // Only the first colon splits: for "a:b" it is at 1, so Prefix takes one character and
    // LocalName starts at index 2.
    const int colon = QualifiedName.indexOf(u':');
    if (colon < 0) {
        LocalName = QualifiedName;
        return;
    }
    Prefix = StringBuffer(name, colon);
    LocalName = StringBuffer(name, colon + 1, -1);
}

bool QName::operator==(const QName& other) const
{
    // URIs decide only when both names have one, and prefixes are then ignored. Otherwise "a:x"
    // and "b:x" differ even if they mean the same namespace.
    if (!NamespaceUri.isEmpty() && !other.NamespaceUri.isEmpty())
        return Same(LocalName, other.LocalName) && Same(NamespaceUri, other.NamespaceUri);
    return Same(QualifiedName, other.QualifiedName);
}

bool QName::operator!=(const QName& other) const
{
    return !(*this == other);
}

bool QName::operator==(DOMNode* node) const
{
    if (!node)
        return false;
    if (!NamespaceUri.isEmpty())
        return Same(NodeLocalName(node), LocalName) && Same(node->getNamespaceURI(), NamespaceUri);
    if (!Prefix.isEmpty())
        return Same(NodeLocalName(node), LocalName) && Same(node->getPrefix(), Prefix);
    // A name with neither URI nor prefix matches nodes without a namespace or in the default one.
    const char16_t* uri = node->getNamespaceURI();
    if (uri && !node->isDefaultNamespace(uri))
        return false;
    return Same(NodeLocalName(node), LocalName);
}

bool QName::operator!=(DOMNode* node) const
{
    if (!node)
        return true;
    if (!NamespaceUri.isEmpty())
        return !Same(NodeLocalName(node), LocalName) || !Same(node->getNamespaceURI(), NamespaceUri);
    return !Same(QualifiedName, node->getNodeName());
}

} // namespace Voxtal
