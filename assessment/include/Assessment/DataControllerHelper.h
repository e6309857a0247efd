#pragma once

// Small static helpers the data controllers share: subjects made from page
// and assessment identifiers, sorted value lists, and the first object of a
// statement.

#include "Voxtal/RDFNode.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class StringList;
}

class DataControllerHelper {
public:
    DataControllerHelper() = delete;

    // Appends the non-blank tokens of text (white space normalised), then
    // sorts the whole list ignoring case; returns how many were appended.
    static int splitString(const char16_t* text, Voxtal::StringList& list, const char16_t* delimiters);
    // The object text of the first statement with that subject and
    // predicate, or the empty text. The graph must not be null.
    static Voxtal::StringBuffer getFirstTripleObjectText(const boost::shared_ptr<Voxtal::RDF::Graph>& graph,
        const Voxtal::StringBuffer& subject, Voxtal::RDF::Node::Types::Enumeration subjectType,
        const Voxtal::StringBuffer& predicate);
    // An identifier holding ":" is a subject already and is kept as it is.
    static Voxtal::StringBuffer getUrn(const Voxtal::StringBuffer& identifier);
    static Voxtal::StringBuffer getVoxtalUrn(const Voxtal::StringBuffer& identifier);
};
