/*
 * Checks and prepares a SPARQL query in the constructor, then runs it against a graph on each
 * Execute. A text that fails leaves no handle, which fills the error fields and makes Execute
 * return an empty pointer. Redland is called under worldMutex throughout.
 */
#include "Voxtal/RDFQuery.h"

#include "RDFNative.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFResults.h"

namespace Voxtal {

namespace {

// Prepares the text in a throwaway rasqal query, where 0 means success. The caller holds
// worldMutex and has checked that the world exists.
bool Parses(const std::string& text)
{
    rasqal_query* query = rasqal_new_query(librdf_world_get_rasqal(RDF::world), "sparql", nullptr);
    if (!query)
        return false;
    const bool ok
        = rasqal_query_prepare(query, reinterpret_cast<const unsigned char*>(text.c_str()), nullptr) == 0;
    rasqal_free_query(query);
    return ok;
}

} // namespace

RDF::Query::Query(const char16_t* text, Languages::Enumeration language)
    : m_text(text ? text : u"")
    , m_language(language)
    , Text(&m_text)
    , Language(&m_language)
    , Parsed(&m_parsed)
    , ErrorCode(&m_errorCode)
    , ErrorMessage(&m_errorMessage)
{
    const Globals globals;
    const std::string utf8 = RdfNative::Utf8(text);
    {
        boost::recursive_mutex::scoped_lock lock(worldMutex);
        // SPARQL whatever the language says: it is the only one used.
        // librdf leaves the parse to the first run, so check it here.
        if (world && !utf8.empty() && Parses(utf8))
            m_query = librdf_new_query(
                world, "sparql", nullptr, reinterpret_cast<const unsigned char*>(utf8.c_str()), nullptr);
    }
    m_parsed = m_query != nullptr;
    if (!m_parsed) {
        m_errorCode = StringBuffer(u"##parse error ##");
        m_errorMessage = StringBuffer(u"The query text could not be parsed.");
    }
}

RDF::Query::~Query()
{
    if (m_query) {
        boost::recursive_mutex::scoped_lock lock(worldMutex);
        librdf_free_query(m_query);
    }
}

boost::shared_ptr<RDF::Results> RDF::Query::Execute(boost::shared_ptr<Graph>& graph)
{
    if (!m_query || !graph)
        return {};
    const Globals globals;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    librdf_model* model = *graph;
    if (!model)
        return {};
    librdf_query_results* results = librdf_model_query_execute(model, m_query);
    if (!results)
        return {};
    boost::shared_ptr<Results> rows(new Results(results));
    // The rows are fetched from the model later, when the results are first read, so the results
    // must keep the graph alive.
    rows->m_graph = graph;
    return rows;
}

} // namespace Voxtal
