#include <gtest/gtest.h>

#include <optional>

#include "engine/http/Fetch.h"
#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "engine/runtime/Wait.h"
#include "engine_http/LoopbackHttpServer.h"

using engine::Fetch;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Runtime;
using engine::Task;
using testsupport::CannedReply;
using testsupport::HttpExchange;
using testsupport::LoopbackHttpServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEcho(false); }

    // Runs frames without moving the clock until `done` holds, waiting on the
    // network between frames; a cap keeps a broken test from hanging.
    template <typename F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            client->WaitForActivity(20);
            runtime->RunFrame(0.0);
        }
        return done();
    }

    std::optional<HttpResponse> SendAndWait(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client->Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        PumpUntil([&] { return answer.has_value(); });
        return answer;
    }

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
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/players");
    EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.count("expect"), 0u);
    EXPECT_EQ(
        requests[0].body,
        "device_id=d+1&json=%7B%22name%22%3A%22%E9%99%BD%E5%85%89%22%2C%22a%22%3A%221%26b%3D2%2B3%25%22%7D"
        "&empty=");
}

TEST_F(HttpClientTest, FailuresCarryAnErrorText) {
    LoopbackHttpServer server([](const HttpExchange& r) {
        if (r.target == "/missing") return CannedReply{404, "no such dataset"};
        if (r.target == "/broken") return CannedReply{500, ""};
        return CannedReply::Drop();
    });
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
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));
    runtime->Advance(1.9);
    EXPECT_FALSE(answer);
    runtime->Advance(0.2);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error, "Request timed out after 2 s");
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(client->InFlight(), 0u);
}

Task<> FetchInto(HttpRequest request, HttpClient& client, std::optional<HttpResponse>& out) {
    out = co_await Fetch(std::move(request), client);
}

TEST_F(HttpClientTest, ATaskAwaitsARequestAndStoppingItCancelsTheRequest) {
    LoopbackHttpServer server([](const HttpExchange& r) {
        return r.target == "/hang" ? CannedReply::Hang() : CannedReply{200, "pong"};
    });
    int owner = 0;
    std::optional<HttpResponse> answer;
    runtime->Start(&owner, FetchInto(HttpRequest::Get(server.BaseUrl() + "ping", 5), *client, answer));
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->body, "pong");

    answer.reset();
    runtime->Start(&owner, FetchInto(HttpRequest::Get(server.BaseUrl() + "hang", 5), *client, answer));
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 2; }));
    EXPECT_EQ(client->InFlight(), 1u);
    runtime->StopAll(&owner);
    EXPECT_EQ(client->InFlight(), 0u);
    runtime->Advance(10.0);  // no time-out answer either
    EXPECT_FALSE(answer);
}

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
