// The library's constant objects. They are built in an early start-up slot,
// ahead of every ordinary static initialiser of any file, so that statics
// elsewhere (the assessment library's, for one, which copy EmptyString and
// read the default bindings) find them ready whatever the link order. Within
// the slot they are built in the order of this file and destroyed in reverse
// after every ordinary static. Plain text constants need none of this: they
// are literals in the headers.

#include "Voxtal/Header.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathVariables.h"

#define VOXTAL_EARLY __attribute__((init_priority(1000)))

namespace Voxtal {

// Strings first: later constants may be built from them.
const StringBuffer EmptyString VOXTAL_EARLY;
const StringBuffer Whitespace VOXTAL_EARLY = StringBuffer(u" \t\n\r\v\f\u00A0");

const StringBuffer Header::ContentType VOXTAL_EARLY = StringBuffer(u"Content-Type");
const StringBuffer Header::ContentLength VOXTAL_EARLY = StringBuffer(u"Content-Length");
const StringBuffer Header::Host VOXTAL_EARLY = StringBuffer(u"Host");
const StringBuffer Header::ContentId VOXTAL_EARLY = StringBuffer(u"Content-ID");
const StringBuffer Header::CacheControl VOXTAL_EARLY = StringBuffer(u"Cache-Control");
const StringBuffer Header::SetCookie VOXTAL_EARLY = StringBuffer(u"Set-Cookie");
const StringBuffer Header::Cookie VOXTAL_EARLY = StringBuffer(u"Cookie");
const StringBuffer Header::WWWAuthenticate VOXTAL_EARLY = StringBuffer(u"WWW-Authenticate");
const StringBuffer Header::Authorization VOXTAL_EARLY = StringBuffer(u"Authorization");
const StringBuffer Header::Connection VOXTAL_EARLY = StringBuffer(u"Connection");
const StringBuffer Header::ContentDisposition VOXTAL_EARLY = StringBuffer(u"Content-Disposition");
const StringBuffer Header::UserAgent VOXTAL_EARLY = StringBuffer(u"User-Agent");
const StringBuffer Header::Accept VOXTAL_EARLY = StringBuffer(u"Accept");
const StringBuffer Header::XOrvancoVoxtalEndpoint VOXTAL_EARLY = StringBuffer(u"X-Orvanco-Voxtal-Endpoint");
const StringBuffer Header::InvalidHeader VOXTAL_EARLY = StringBuffer(u"##invalid header##");

const XPathVariables XPathVariables::Empty VOXTAL_EARLY;

namespace Namespaces {
const XPathVariables Defaults VOXTAL_EARLY = XPathVariables(u"", u"", //
    Prefix::Voxtal, Uri::Voxtal, //
    Prefix::Panoptra, Uri::Panoptra, //
    Prefix::Xml, Uri::Xml, //
    Prefix::XLink, Uri::XLink, //
    Prefix::RDF, Uri::RDF, //
    Prefix::DC, Uri::DC, //
    Prefix::vCard, Uri::vCard, //
    Prefix::Sparql, Uri::Sparql, //
    Prefix::XmlSchema, Uri::XmlSchema, //
    Prefix::XPathFunctions, Uri::XPathFunctions);
} // namespace Namespaces

boost::recursive_mutex RDF::worldMutex VOXTAL_EARLY;

} // namespace Voxtal
