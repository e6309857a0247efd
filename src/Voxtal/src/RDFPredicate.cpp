/*
 * Builds a predicate's full URI by joining the namespace its prefix has in the bindings with the
 * local name.
 */
#include "Voxtal/RDFPredicate.h"

#include "Voxtal/QName.h"
#include "Voxtal/XPathVariables.h"

namespace Voxtal {

RDF::Predicate::Predicate(const char16_t* name, const XPathVariables& bindings)
{
    const QName qname(name ? name : u"", bindings);
    StringBuffer text = qname.NamespaceUri;
    text.append(qname.LocalName);
    StringBuffer::operator=(text);
}

} // namespace Voxtal
