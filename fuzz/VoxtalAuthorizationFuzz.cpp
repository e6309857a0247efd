// Authorization headers from outside for the response system's HTTP stack.
// The input is up to three texts cut at NUL: a header value read as
// parameters, a Basic token, and an Authorization header handed to the
// server side of a connection that has challenged once.

#include "FuzzSupport.h"
#include "Voxtal/BasicAuthzPkg.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/Url.h"

using namespace Voxtal;

namespace {

boost::shared_ptr<Message> Request(const StringBuffer& authorization)
{
    boost::shared_ptr<Message> message(new Message);
    message->Url.reset(new Url(u"/dir/index.html"));
    message->Request.reset(new Body);
    message->Response.reset(new Body);
    if (authorization.length() > 0)
        message->Request->Headers[u"Authorization"] = authorization;
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    std::vector<StringBuffer> texts;
    for (const std::string& part : parts)
        texts.push_back(UTF8to16(part.data(), 0, static_cast<int>(part.size())));
    texts.resize(3);

    BasicAuthzPkg::Params params;
    BasicAuthzPkg::ParseParams(texts[0], params);
    for (const auto& entry : params) {
        FUZZ_CHECK(entry.first.length() > 0);
        FUZZ_CHECK(entry.second.indexOf(u'"') < 0);
    }

    // A token that decodes is the one its parts encode to.
    StringBuffer user;
    StringBuffer password;
    if (BasicAuthzPkg::DecodeToken(texts[1], user, password)) {
        const StringBuffer again = Encode64(UTF16to8(user + StringBuffer(u":") + password), 0, -1, 0);
        FUZZ_CHECK(again == texts[1]);
    }

    // Nobody accepts: whatever the header, the answer is 401 with a
    // challenge.
    static boost::shared_ptr<Server> server(new Server(true, nullptr, nullptr));
    boost::shared_ptr<Client> connection(new Client(-1, server, boost::shared_ptr<Daemon>()));
    boost::shared_ptr<Message> first = Request(StringBuffer());
    FUZZ_CHECK(!connection->Authorized(first, u"R", u"/", false));
    boost::shared_ptr<Message> second = Request(texts[2]);
    FUZZ_CHECK(!connection->Authorized(second, u"R", u"/", false));
    FUZZ_CHECK(second->Status == 401);
    FUZZ_CHECK(second->Response->Headers.Contains(u"WWW-Authenticate"));
    return 0;
}
