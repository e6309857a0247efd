#include "XmlParserPool.h"

#include "XmlSchemaParse.h"

#include <mutex>
#include <unordered_set>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace Voxtal {

namespace {

struct ParserPoolState {
    std::mutex mutex;
    std::vector<DOMLSParser*> idle;
    // Lent since the last drain: only these come back into idle.
    std::unordered_set<DOMLSParser*> lent;
};

ParserPoolState& ParserPool()
{
    // Never destroyed: a document may be let go while the process exits.
    static ParserPoolState* const state = new ParserPoolState;
    return *state;
}

DOMLSParser* MakeParser(DOMImplementation* impl)
{
    DOMImplementationLS* ls = dynamic_cast<DOMImplementationLS*>(impl);
    if (!ls)
        return nullptr;
    DOMLSParser* parser = ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    try {
        DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(XMLUni::fgDOMNamespaces, true);
        // No schema is ever loaded: the scanner for DTDs only (the internal
        // subset's entities) builds the DOM without schema bookkeeping.
        config->setParameter(XMLUni::fgXercesSchema, false);
        config->setParameter(XMLUni::fgXercesScannerName, static_cast<const void*>(XMLUni::fgDGXMLScanner));
        // Nothing outside the input is ever read: no external DTD, no
        // external entity (a reference to one fails the parse).
        config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
        config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        config->setParameter(
            XMLUni::fgXercesSecurityManager, static_cast<const void*>(&XmlSchemaParse::ParserSecurity()));
    } catch (...) {
        parser->release();
        throw;
    }
    return parser;
}

} // namespace

DOMLSParser* XmlParserPool::Take(DOMImplementation* impl)
{
    ParserPoolState& pool = ParserPool();
    {
        std::lock_guard<std::mutex> guard(pool.mutex);
        if (!pool.idle.empty()) {
            DOMLSParser* parser = pool.idle.back();
            pool.idle.pop_back();
            pool.lent.insert(parser);
            return parser;
        }
    }
    DOMLSParser* parser = MakeParser(impl);
    if (parser) {
        std::lock_guard<std::mutex> guard(pool.mutex);
        pool.lent.insert(parser);
    }
    return parser;
}

void XmlParserPool::Give(DOMLSParser* parser)
{
    if (!parser)
        return;
    ParserPoolState& pool = ParserPool();
    {
        std::unique_lock<std::mutex> guard(pool.mutex);
        if (pool.lent.erase(parser) == 1 && static_cast<int>(pool.idle.size()) < MaxIdle) {
            guard.unlock();
            // Outside the lock: freeing a large document takes a while.
            bool reset = true;
            try {
                parser->resetDocumentPool();
            } catch (...) {
                reset = false;
            }
            if (reset) {
                guard.lock();
                if (static_cast<int>(pool.idle.size()) < MaxIdle) {
                    pool.idle.push_back(parser);
                    return;
                }
            }
        }
    }
    parser->release();
}

void XmlParserPool::Discard(DOMLSParser* parser)
{
    if (!parser)
        return;
    {
        ParserPoolState& pool = ParserPool();
        std::lock_guard<std::mutex> guard(pool.mutex);
        pool.lent.erase(parser);
    }
    parser->release();
}

void XmlParserPool::Drain()
{
    std::vector<DOMLSParser*> idle;
    {
        ParserPoolState& pool = ParserPool();
        std::lock_guard<std::mutex> guard(pool.mutex);
        idle.swap(pool.idle);
        pool.lent.clear();
    }
    for (DOMLSParser* parser : idle)
        parser->release();
}

} // namespace Voxtal
