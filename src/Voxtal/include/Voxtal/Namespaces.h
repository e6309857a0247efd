#pragma once

// The XML namespaces of the response-system library with their usual
// prefixes, and the default prefix bindings that XPath, qualified names and
// RDF work are given.

#include "Voxtal/XPathVariables.h"

namespace Voxtal::Namespaces {

namespace Uri {
inline constexpr const char16_t* Xml = u"http://www.w3.org/XML/1998/namespace";
inline constexpr const char16_t* XLink = u"http://www.w3.org/1999/xlink";
inline constexpr const char16_t* RDF = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char16_t* DC = u"http://purl.org/dc/elements/1.1/";
inline constexpr const char16_t* vCard = u"http://www.w3.org/2001/vcard-rdf/3.0#";
inline constexpr const char16_t* Sparql = u"http://www.w3.org/2005/sparql-results#";
inline constexpr const char16_t* Voxtal = u"http://orvan.example/2008/voxtal/";
inline constexpr const char16_t* Panoptra = u"http://orvan.example/2008/panoptra/";
inline constexpr const char16_t* XPathFunctions = u"http://www.w3.org/2005/xpath-functions";
inline constexpr const char16_t* XmlSchema = u"http://www.w3.org/2001/XMLSchema";
} // namespace Uri

namespace Prefix {
inline constexpr const char16_t* Xml = u"xml";
inline constexpr const char16_t* XLink = u"xlink";
inline constexpr const char16_t* RDF = u"rdf";
inline constexpr const char16_t* DC = u"dc";
inline constexpr const char16_t* vCard = u"vCard";
inline constexpr const char16_t* Sparql = u"sparql";
inline constexpr const char16_t* Voxtal = u"voxtal";
inline constexpr const char16_t* Panoptra = u"panoptra";
inline constexpr const char16_t* XPathFunctions = u"fn";
inline constexpr const char16_t* XmlSchema = u"xs";
} // namespace Prefix

// The empty prefix bound to no namespace, then voxtal, panoptra, xml,
// xlink, rdf, dc, vCard, sparql, xs and fn. Built before main.
extern const XPathVariables Defaults;

} // namespace Voxtal::Namespaces
