#include "Voxtal/RDFTriple.h"

#include "RDFNative.h"
#include "Voxtal/Globals.h"

#include <boost/make_shared.hpp>

namespace Voxtal {

namespace {

librdf_node* Reference(librdf_node* term)
{
    return term ? librdf_new_node_from_node(term) : nullptr;
}

// The three parts of a wrapped statement in one block; each part's pointer
// shares it, so any part keeps the others' memory but never a dangling term.
struct Parts {
    Parts(librdf_node* s, librdf_node* p, librdf_node* o)
        : subject(RdfNative::FromRedland(s), s != nullptr)
        , predicate(RdfNative::FromRedland(p), p != nullptr)
        , object(RdfNative::FromRedland(o), o != nullptr)
    {
    }
    RDF::Node subject, predicate, object;
};

boost::shared_ptr<RDF::Node> ObjectOf(const char16_t* object, RDF::Node::Types::Enumeration type, const char16_t* qualifier)
{
    if (type == RDF::Node::Types::Literal && qualifier && *qualifier)
        return boost::shared_ptr<RDF::Node>(new RDF::Node(object, qualifier));
    return boost::shared_ptr<RDF::Node>(new RDF::Node(object, type));
}

} // namespace

RDF::Triple::Triple(NativeStatement* statement, bool owns)
    : m_statement(statement)
    , m_owns(owns && statement)
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
    if (!statement)
        return;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    librdf_statement* s = RdfNative::ToRedland(statement);
    librdf_node* subject = librdf_statement_get_subject(s);
    librdf_node* predicate = librdf_statement_get_predicate(s);
    librdf_node* object = librdf_statement_get_object(s);
    const boost::shared_ptr<Parts> parts
        = boost::make_shared<Parts>(Reference(subject), Reference(predicate), Reference(object));
    // An absent part stays an empty pointer (a wildcard).
    if (subject)
        m_subject = boost::shared_ptr<Node>(parts, &parts->subject);
    if (predicate)
        m_predicate = boost::shared_ptr<Node>(parts, &parts->predicate);
    if (object)
        m_object = boost::shared_ptr<Node>(parts, &parts->object);
}

RDF::Triple::Triple(boost::shared_ptr<Node>& subject, boost::shared_ptr<Node>& predicate, boost::shared_ptr<Node>& object)
    : m_subject(subject)
    , m_predicate(predicate)
    , m_object(object)
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
}

RDF::Triple::Triple(const char16_t* subject, const char16_t* predicate, const char16_t* object,
    Node::Types::Enumeration objectType, const char16_t* qualifier)
    : Triple(subject, Node::Types::Uri, predicate, object, objectType, qualifier)
{
}

RDF::Triple::Triple(const char16_t* subject, Node::Types::Enumeration subjectType, const char16_t* predicate,
    const char16_t* object, Node::Types::Enumeration objectType, const char16_t* qualifier)
    : m_subject(new Node(subject, subjectType))
    , m_predicate(new Node(predicate, Node::Types::Uri))
    , m_object(ObjectOf(object, objectType, qualifier))
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
}

RDF::Triple::~Triple()
{
    ReleaseStatement();
}

void RDF::Triple::ReleaseStatement()
{
    if (m_statement && m_owns) {
        boost::recursive_mutex::scoped_lock lock(worldMutex);
        librdf_free_statement(RdfNative::ToRedland(m_statement));
    }
    m_statement = nullptr;
    m_owns = false;
}

bool RDF::Triple::MakeStatement()
{
    if (m_statement)
        return true;
    const Globals globals;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (!world)
        return false;
    librdf_node* parts[3] = { nullptr, nullptr, nullptr };
    const boost::shared_ptr<Node>* nodes[3] = { &m_subject, &m_predicate, &m_object };
    bool made = true;
    for (int i = 0; i < 3 && made; ++i) {
        Node* node = nodes[i]->get();
        if (!node)
            continue;
        made = node->MakeNode() && (parts[i] = librdf_new_node_from_node(RdfNative::ToRedland(*node)));
    }
    // The statement takes the parts over, also when it fails to be made.
    librdf_statement* statement = made ? librdf_new_statement_from_nodes(world, parts[0], parts[1], parts[2]) : nullptr;
    if (!made) {
        for (librdf_node* part : parts)
            if (part)
                librdf_free_node(part);
    }
    if (!statement)
        return false;
    m_statement = RdfNative::FromRedland(statement);
    m_owns = true;
    return true;
}

} // namespace Voxtal
