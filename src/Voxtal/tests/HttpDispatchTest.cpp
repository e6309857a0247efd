/*
 * Checks two static helpers straight on strings and hand-built messages, with no socket or running
 * server: one picks the key a request path is routed under, the other completes a response's
 * status, text, headers and ready state.
 */
#include "Voxtal/HttpDispatch.h"
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"

#include <gtest/gtest.h>

using namespace Voxtal;

TEST(HttpDispatch, RoutingKey)
{
    // The base matches whole segments only: "/app" takes in "/app/x/y", but "/digestX/a" is not
    // under "/digest" and stays its own key. A base keeps its own trailing slash in the key, so
    // "/app/" does not match the path "/app".
    struct {
        const char16_t* base;
        const char16_t* path;
        const char16_t* key;
    } rows[] = { { u"/", u"/a/b", u"/a/b" }, { u"/app", u"/app/x/y", u"/app" },
        { u"/app", u"/other", u"/other" }, { u"/app", u"/app", u"/app" },
        { u"/digest", u"/digestX/a", u"/digestX/a" }, { u"/digest", u"/digest/", u"/digest" },
        { u"/app/", u"/app/x", u"/app/" }, { u"/app/", u"/app", u"/app" }, { u"/app", u"/ap", u"/ap" } };
    for (const auto& row : rows)
        EXPECT_TRUE(HttpDispatch::RoutingKey(row.base, row.path) == row.key);
}

TEST(HttpDispatch, FinishResponse)
{
    // Statuses 0 and 1000 both turn into an uncacheable 404, while a 200 keeps the Cache-Control
    // it was given.
    struct {
        int status;
        const char16_t* cacheControl;
        int expectedStatus;
        const char16_t* expectedCache;
    } rows[] = { { 0, nullptr, 404, u"no-cache" }, { 1000, nullptr, 404, u"no-cache" },
        { 200, u"max-age=5", 200, u"max-age=5" } };
    for (const auto& row : rows) {
        boost::shared_ptr<Message> m(new Message);
        m->Open(Methods::GET, u"/x");
        m->Status = row.status;
        if (row.cacheControl)
            m->Response->Headers[u"Cache-Control"] = row.cacheControl;
        HttpDispatch::FinishResponse(*m);
        EXPECT_EQ(row.expectedStatus, m->Status);
        EXPECT_TRUE(m->Response->Headers[u"Content-Length"] == u"0");
        EXPECT_TRUE(m->Response->Headers[u"Cache-Control"] == row.expectedCache);
        EXPECT_FALSE(m->StatusText == u"");
        EXPECT_EQ(ReadyStates::Loaded, m->ReadyState);
    }
    // With content present, Content-Length follows its five bytes.
    boost::shared_ptr<Message> m(new Message);
    m->Open(Methods::GET, u"/x");
    m->Status = 200;
    m->Response->Content.reset(new Content(reinterpret_cast<const unsigned char*>("hello"), 5));
    HttpDispatch::FinishResponse(*m);
    EXPECT_TRUE(m->Response->Headers[u"Content-Length"] == u"5");
    EXPECT_TRUE(m->StatusText == u"OK");
}
