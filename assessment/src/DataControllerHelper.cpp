/*
 * Turns identifiers into graph subjects, splits delimited text into a sorted list, and reads a
 * single literal from a graph. An identifier with a colon passes through as it stands, and one
 * without gets a fixed prefix, so callers can hand over either form.
 */
#include "Assessment/DataControllerHelper.h"

#include "Assessment/AssessmentVocabulary.h"

#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"

using Voxtal::StringBuffer;

namespace {

StringBuffer Prefixed(const StringBuffer& prefix, const StringBuffer& identifier)
{
    // Any colon counts, not just that of the given prefix: "a:7" is returned as it is, while "7"
    // becomes the prefix followed by "7".
    if (identifier.indexOf(char16_t(':')) >= 0)
        return identifier;
    StringBuffer subject(prefix);
    subject.append(identifier);
    return subject;
}

} // namespace

int DataControllerHelper::splitString(
    const char16_t* text, Voxtal::StringList& list, const char16_t* delimiters)
{
    // The list may already hold entries, so the result is the growth in its count, while the sort
    // below reorders old and new entries together.
    const int before = *list.Count;
    Voxtal::StringList tokens;
    Voxtal::Tokenize(text, tokens, delimiters);
    for (int i = 0; i < *tokens.Count; ++i) {
        const StringBuffer token = Voxtal::Tags::NormalizeWhitespace(tokens[i]);
        if (!Voxtal::IsEmptyString(token))
            list.Add(token);
    }
    list.Sort(0);
    return *list.Count - before;
}

StringBuffer DataControllerHelper::getFirstTripleObjectText(
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const StringBuffer& subject,
    Voxtal::RDF::Node::Types::Enumeration subjectType, const StringBuffer& predicate)
{
    // An absent graph, no match and an empty literal all give empty text, so the caller can't tell
    // them apart.
    if (!graph)
        return StringBuffer();
    Voxtal::RDF::Graph::TripleList found;
    if (graph->FindTriples(found, subject, subjectType, predicate, nullptr, Voxtal::RDF::Node::Types::Literal,
            nullptr, Voxtal::RDF::LockWorldFlag::Take)
            <= 0
        || found.empty() || !found.front())
        return StringBuffer();
    const boost::shared_ptr<Voxtal::RDF::Node>& object = *found.front()->ObjectNode;
    return object ? StringBuffer(*object->Text) : StringBuffer();
}

StringBuffer DataControllerHelper::getUrn(const StringBuffer& identifier)
{
    return Prefixed(SCRIVLET_URN, identifier);
}

StringBuffer DataControllerHelper::getVoxtalUrn(const StringBuffer& identifier)
{
    return Prefixed(VOXTAL_URN, identifier);
}
