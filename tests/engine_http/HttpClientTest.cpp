/*
 * Runs the HTTP client against small servers on the loopback address and checks what callers get
 * back: answers, error texts, redirects, decoded bodies, time-outs and silence after a cancel. A
 * request goes out through Send, or through Fetch inside a task, and its answer arrives while the
 * runtime runs frames. The fixture therefore pumps frames of zero length until a condition holds,
 * which lets network traffic proceed while the runtime's clock stands still. Tests of time limits
 * move that clock by hand.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>

#include "engine/http/Fetch.h"
#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "engine/runtime/Wait.h"
#include "engine_http/LoopbackHttpServer.h"
#include "engine_http/LoopbackTlsServer.h"

using engine::Fetch;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Runtime;
using engine::Task;
using testsupport::CannedReply;
using testsupport::HttpExchange;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackTlsServer;

namespace {

// `text` compressed as a server would send it: windowBits 16+15 gzip, 15 zlib ("deflate"), -15 raw deflate.
std::string Compressed(const std::string& text, int windowBits) {
    // Zeroed allocator fields make zlib use its default allocator.
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after the init because the bound depends on the stream's settings.
    // With that much room, a single Z_FINISH call can write everything.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    // The cast only satisfies zlib's pointer type; deflate doesn't write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The bound is usually larger than the result, so the unused tail is cut off before the text
    // serves as a body.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEcho(false); }

    // Runs frames without moving the clock until `done` holds, waiting on the
    // network between frames; a cap keeps a broken test from hanging.
    template <typename F>
    bool PumpUntil(F done) {
        // The condition is tested before each round, so one that already holds runs no frame.
        for (int i = 0; i < 500 && !done(); ++i) {
            client->WaitForActivity(20);
            // A zero step keeps a request's time limit from running out however long the network
            // really takes.
            runtime->RunFrame(0.0);
        }
        // Asking once more tells success from a loop that merely ran out of rounds.
        return done();
    }

    // Stays empty if no answer came before the pump's cap, so callers assert on the optional
    // before reading it.
    std::optional<HttpResponse> SendAndWait(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client->Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        PumpUntil([&] { return answer.has_value(); });
        return answer;
    }

    // The client is built from the runtime, so the runtime is declared first. Members are
    // destroyed in reverse order, which lets go of the client before the runtime.
    std::shared_ptr<Runtime> runtime = std::make_shared<Runtime>();
    std::shared_ptr<HttpClient> client = std::make_shared<HttpClient>(runtime);
};

TEST_F(HttpClientTest, AnswersArriveOnLaterFramesWithStatusAndBody) {
    LoopbackHttpServer server([](const HttpExchange& r) { return CannedReply{200, "got " + r.target}; });
    std::optional<HttpResponse> answer;
    client->Send(HttpRequest::Get(server.BaseUrl() + "datasets?d=20", 5),
                 [&](HttpResponse r) { answer = r; });
    EXPECT_FALSE(answer);  // never inside Send
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->Succeeded()) << answer->error;
    EXPECT_EQ(answer->status, 200);
    // The server echoes the target it saw, which shows that the query string was sent along with
    // the path.
    EXPECT_EQ(answer->body, "got /datasets?d=20");
    EXPECT_EQ(client->InFlight(), 0u);
}

TEST_F(HttpClientTest, PostsAFormWithEveryFieldEscaped) {
    LoopbackHttpServer server([](const HttpExchange&) { return CannedReply{200, "{}"}; });
    auto answer = SendAndWait(HttpRequest::Post(
        server.BaseUrl() + "players",
        {{"device_id", "d 1"}, {"json", R"({"name":"陽光","a":"1&b=2+3%"})"}, {"empty", ""}}, 5));
    ASSERT_TRUE(answer && answer->Succeeded());
    auto requests = server.Requests();
    // Checked with ASSERT because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/players");
    EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
    // An Expect header would ask the server for an interim reply before the body is sent, a
    // needless extra round trip.
    EXPECT_EQ(requests[0].headers.count("expect"), 0u);
    // Spaces turn into "+", so a real plus has to become %2B to stay distinct. Other text is
    // escaped byte by byte in UTF-8, which makes 陽 %E9%99%BD, and an empty field keeps its "=".
    EXPECT_EQ(
        requests[0].body,
        "device_id=d+1&json=%7B%22name%22%3A%22%E9%99%BD%E5%85%89%22%2C%22a%22%3A%221%26b%3D2%2B3%25%22%7D"
        "&empty=");
}

TEST_F(HttpClientTest, FailuresCarryAnErrorText) {
    // Paths other than the two named here get no reply at all: the connection is dropped.
    LoopbackHttpServer server([](const HttpExchange& r) {
        if (r.target == "/missing") return CannedReply{404, "no such dataset"};
        if (r.target == "/broken") return CannedReply{500, ""};
        return CannedReply::Drop();
    });
    // Two kinds of failure are told apart by the status. An HTTP error keeps its code and body,
    // while a request that got no answer, or was refused for its address, has status 0 and an
    // empty body.
    struct Case {
        std::string url;
        long status;
        std::string error;  // expected text, or "*" for any non-empty text
        std::string body;
    } cases[] = {
        {server.BaseUrl() + "missing", 404, "HTTP error 404", "no such dataset"},
        {server.BaseUrl() + "broken", 500, "HTTP error 500", ""},
        {server.BaseUrl() + "dropped", 0, "*", ""},
        {"http://127.0.0.1:1/refused", 0, "*", ""},
        {"file:///etc/passwd", 0, "Cannot fetch \"file:///etc/passwd\": not an http or https address", ""},
        {"", 0, "Cannot fetch \"\": not an http or https address", ""},
    };
    for (const auto& c : cases) {
        auto answer = SendAndWait(HttpRequest::Get(c.url, 5));
        ASSERT_TRUE(answer) << c.url;
        EXPECT_FALSE(answer->Succeeded()) << c.url;
        EXPECT_EQ(answer->status, c.status) << c.url;
        if (c.error == "*") {
            EXPECT_FALSE(answer->error.empty()) << c.url;
        } else {
            EXPECT_EQ(answer->error, c.error) << c.url;
        }
        EXPECT_EQ(answer->body, c.body) << c.url;
    }
}

TEST_F(HttpClientTest, TimesOutOnTheRuntimeClock) {
    LoopbackHttpServer server([](const HttpExchange&) { return CannedReply::Hang(); });
    std::optional<HttpResponse> answer;
    client->Send(HttpRequest::Get(server.BaseUrl() + "slow", 2), [&](HttpResponse r) { answer = r; });
    // Waiting until the server holds the request makes sure that it is really in flight. The
    // frames run here take no time, so the full 2 s are still left.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));
    runtime->Advance(1.9);
    EXPECT_FALSE(answer);
    // Brings the clock to 2.1 s, past the limit. The answer must be there at once, without pumping
    // the network, because the time-out comes from the runtime.
    runtime->Advance(0.2);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error, "Request timed out after 2 s");
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(client->InFlight(), 0u);
}

// The result is stored only when the await completes, so a task stopped earlier leaves `out`
// untouched. The client and `out` are held by reference and must outlive the task.
Task<> FetchInto(HttpRequest request, HttpClient& client, std::optional<HttpResponse>& out) {
    out = co_await Fetch(std::move(request), client);
}

TEST_F(HttpClientTest, ATaskAwaitsARequestAndStoppingItCancelsTheRequest) {
    LoopbackHttpServer server([](const HttpExchange& r) {
        return r.target == "/hang" ? CannedReply::Hang() : CannedReply{200, "pong"};
    });
    // Only the address matters: it is the key under which the tasks are started and later stopped.
    int owner = 0;
    std::optional<HttpResponse> answer;
    runtime->Start(&owner, FetchInto(HttpRequest::Get(server.BaseUrl() + "ping", 5), *client, answer));
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->body, "pong");

    answer.reset();
    runtime->Start(&owner, FetchInto(HttpRequest::Get(server.BaseUrl() + "hang", 5), *client, answer));
    // The count is 2 because the ping was the first request. Once it is reached, the server is
    // holding the second one.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 2; }));
    EXPECT_EQ(client->InFlight(), 1u);
    runtime->StopAll(&owner);
    EXPECT_EQ(client->InFlight(), 0u);
    // Goes well beyond the request's limit of 5 s, when a time-out that was still pending would
    // have fired.
    runtime->Advance(10.0);  // no time-out answer either
    EXPECT_FALSE(answer);
}

TEST_F(HttpClientTest, FollowsAtMostFiveRedirectsWithinHttp) {
    // "/hop/N" sends the client on to "/hop/N-1" until "/hop/0" answers; "/away/..." leads elsewhere.
    LoopbackHttpServer server([](const HttpExchange& r) {
        // rfind with position 0 tests whether the target starts with the prefix.
        if (r.target.rfind("/hop/", 0) == 0) {
            const int left = std::stoi(r.target.substr(5));
            if (left == 0) return CannedReply{200, r.method + " arrived"};
            return CannedReply::With(302, "", {{"Location", "/hop/" + std::to_string(left - 1)}});
        }
        // A relative address is resolved against the current one: "hop/0" seen from
        // "/away/relative" is "/away/hop/0", which this server answers with 404.
        if (r.target == "/away/relative") return CannedReply::With(301, "", {{"Location", "hop/0"}});
        // Here ".." climbs out of "/away", giving "/hop/0". The 303 also turns the POST into a
        // GET, where the 307 below must repeat the method and the body.
        if (r.target == "/away/see-other") return CannedReply::With(303, "", {{"Location", "../hop/0"}});
        if (r.target == "/away/keep") return CannedReply::With(307, "", {{"Location", "/echo"}});
        if (r.target == "/away/file") return CannedReply::With(302, "", {{"Location", "file:///etc/passwd"}});
        // Without a Location there is nothing to follow, so the 302 comes back as an ordinary HTTP
        // error with its body.
        if (r.target == "/away/nowhere") return CannedReply{302, "moved, no address"};
        if (r.target == "/echo") return CannedReply{200, r.method + " " + r.body};
        return CannedReply{404, ""};
    });
    const std::string base = server.BaseUrl();
    // "/hop/5" needs exactly five redirects to reach "/hop/0" and succeeds; "/hop/6" would need a
    // sixth and fails with status 0.
    struct Case {
        HttpRequest request;
        long status;
        std::string body;
        std::string error;
    } cases[] = {
        {HttpRequest::Get(base + "hop/5", 5), 200, "GET arrived", ""},
        {HttpRequest::Get(base + "hop/6", 5), 0, "", "More than 5 redirects"},
        {HttpRequest::Get(base + "away/relative", 5), 404, "", "HTTP error 404"},  // "/away/hop/0"
        {HttpRequest::Post(base + "away/see-other", {{"a", "1"}}, 5), 200, "GET arrived", ""},
        {HttpRequest::Post(base + "away/keep", {{"a", "1"}}, 5), 200, "POST a=1", ""},
        {HttpRequest::Get(base + "away/file", 5), 0, "",
         "Cannot follow the redirect to \"file:///etc/passwd\": not an http or https address"},
        {HttpRequest::Get(base + "away/nowhere", 5), 302, "moved, no address", "HTTP error 302"},
    };
    for (auto& c : cases) {
        // Copied first, because the request is moved away on the next line and the messages still
        // need its address.
        const std::string url = c.request.url;
        auto answer = SendAndWait(std::move(c.request));
        ASSERT_TRUE(answer) << url;
        EXPECT_EQ(answer->status, c.status) << url;
        EXPECT_EQ(answer->body, c.body) << url;
        EXPECT_EQ(answer->error, c.error) << url;
    }
    EXPECT_EQ(server.Targets().back(), "/away/nowhere");  // the file address was never fetched
}

// Covers the three compressed forms, damaged and unknown encodings, and the size limit from both
// sides. The limit has to count decoded bytes, since a long run of one letter shrinks to a small
// fraction of its size on the wire.
TEST_F(HttpClientTest, DecodesCompressedAnswersWithinTheCap) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "{\"id\":" + std::to_string(i) + ",\"name\":\"事件\"},";
    const std::string gzip = Compressed(text, 16 + 15);
    // One byte over the limit once decoded, so it must be refused, while the next body hits the
    // limit exactly and must pass.
    const std::string bomb = Compressed(std::string(HttpClient::kMaxBodyBytes + 1, 'x'), 16 + 15);
    const std::string exact = Compressed(std::string(HttpClient::kMaxBodyBytes, 'x'), 16 + 15);
    LoopbackHttpServer server([&](const HttpExchange& r) {
        if (r.target == "/gzip") return CannedReply::With(200, gzip, {{"Content-Encoding", "gzip"}});
        if (r.target == "/zlib")
            return CannedReply::With(200, Compressed(text, 15), {{"Content-Encoding", "deflate"}});
        // Servers send raw deflate under the same name as the zlib form, so the client has to tell
        // them apart by content. The capital letter shows that the name is matched without regard
        // to case.
        if (r.target == "/raw")
            return CannedReply::With(200, Compressed(text, -15), {{"Content-Encoding", "Deflate"}});
        // 31 is 16 + 15, so this is gzip again: the body of an error answer is decoded as well, to
        // the four letters of "gone".
        if (r.target == "/error")
            return CannedReply::With(404, Compressed("gone", 31), {{"Content-Encoding", "gzip"}});
        // Half a gzip stream decodes without reaching its end. The client must report that and
        // hand over no partial body.
        if (r.target == "/cut")
            return CannedReply::With(200, gzip.substr(0, gzip.size() / 2), {{"Content-Encoding", "gzip"}});
        if (r.target == "/br") return CannedReply::With(200, "?", {{"Content-Encoding", "br"}});
        if (r.target == "/bomb") return CannedReply::With(200, bomb, {{"Content-Encoding", "gzip"}});
        if (r.target == "/exact") return CannedReply::With(200, exact, {{"Content-Encoding", "gzip"}});
        // Too large without any compression. This case expects status 0, while the one that grows
        // too large in decoding keeps its 200.
        if (r.target == "/huge") return CannedReply{200, std::string(HttpClient::kMaxBodyBytes + 1, 'x')};
        return CannedReply{404, ""};
    });
    struct Case {
        const char* path;
        long status;
        size_t bodySize;
        std::string error;  // a prefix of the expected error
    } cases[] = {
        {"gzip", 200, text.size(), ""},
        {"zlib", 200, text.size(), ""},
        {"raw", 200, text.size(), ""},
        {"error", 404, 4, "HTTP error 404"},
        {"cut", 200, 0, "Cannot decode the answer: the answer is cut short"},
        {"br", 200, 0, "Unsupported content encoding \"br\""},
        {"bomb", 200, 0, "Response larger than 67108864 bytes once decoded"},
        {"exact", 200, HttpClient::kMaxBodyBytes, ""},
        {"huge", 0, 0, "Response larger than 67108864 bytes"},
    };
    for (const auto& c : cases) {
        auto answer = SendAndWait(HttpRequest::Get(server.BaseUrl() + c.path, 30));
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
        EXPECT_EQ(answer->body.size(), c.bodySize) << c.path;
        // The whole text is compared, so an empty expectation means that no error may be reported.
        EXPECT_EQ(answer->error, c.error) << c.path;
        // A matching length alone doesn't prove correct decoding, so the cases that return the
        // long text are also compared by content.
        if (c.bodySize == text.size()) {
            EXPECT_EQ(answer->body, text) << c.path;
        }
    }
    // The client offers only the encodings it can decode, which is why "br" counts as unsupported
    // above.
    EXPECT_EQ(server.Requests()[0].headers["accept-encoding"], "gzip, deflate");
}

TEST_F(HttpClientTest, RefusesAPeerWhoseCertificateIsNotTrusted) {
    LoopbackTlsServer server;
    auto answer = SendAndWait(HttpRequest::Get(server.BaseUrl() + "datasets", 5));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(answer->body, "");
    EXPECT_NE(answer->error.find("certificate verify failed"), std::string::npos) << answer->error;
    // One connection but no request shows that the client reached the server and gave up during
    // the handshake.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.Requests(), 0);  // nothing was sent to it
}

// Cancels at three stages: before any frame has run, while the server holds the request, and by
// letting go of the client itself. The counter is shared by the callbacks and must stay at 0
// throughout.
TEST_F(HttpClientTest, CancelledAndAbandonedRequestsNeverAnswer) {
    LoopbackHttpServer server([](const HttpExchange& r) {
        return r.target == "/hang" ? CannedReply::Hang() : CannedReply{200, "late"};
    });
    int answers = 0;
    const auto hanging =
        client->Send(HttpRequest::Get(server.BaseUrl() + "hang", 0), [&](HttpResponse) { ++answers; });
    const auto quick =
        client->Send(HttpRequest::Get(server.BaseUrl() + "quick", 5), [&](HttpResponse) { ++answers; });
    client->Cancel(quick);  // before its answer came
    // The exact list also shows that the request cancelled straight after Send never reached the
    // server.
    ASSERT_TRUE(PumpUntil([&] { return server.Targets() == std::vector<std::string>{"/hang"}; }));
    client->Cancel(hanging);  // while the server holds it
    client->Cancel(hanging);  // twice is harmless
    EXPECT_EQ(client->InFlight(), 0u);
    // A few more frames give an answer that was already queued the chance to show up.
    for (int i = 0; i < 5; ++i) runtime->RunFrame(0.0);
    EXPECT_EQ(answers, 0);

    // Torn down with a request in flight: the network thread ends, nothing answers.
    client->Send(HttpRequest::Get(server.BaseUrl() + "hang", 0), [&](HttpResponse) { ++answers; });
    // Two requests in total: the first hanging one and this one, as the quick one was never sent.
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 2; }));
    client.reset();
    runtime->RunFrame(0.0);
    EXPECT_EQ(answers, 0);
}

// Form encoding differs from plain percent-encoding in a few places: a space becomes "+", "*"
// stays as it is and "~" is escaped. Names are encoded like values, and an empty form gives an
// empty string.
TEST(HttpForm, EncodesAsBrowsersDo) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> form;
        const char* encoded;
    } cases[] = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        {{{"a b", "x y"}, {"c", ""}}, "a+b=x+y&c="},
        {{{"k", "-._*~!'()"}}, "k=-._*%7E%21%27%28%29"},
        {{{"k", "\n\r\t\x7f"}}, "k=%0A%0D%09%7F"},
        {{{"名", "值"}}, "%E5%90%8D=%E5%80%BC"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpRequest::EncodeForm(c.form), c.encoded);
}

}  // namespace
