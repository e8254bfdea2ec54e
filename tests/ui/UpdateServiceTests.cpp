#include "FakeUpdateManifest.h"
#include "ui/kit/UpdateService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace
{
using zobtest::FakeUpdateManifest;

struct Answer
{
    bool arrived = false;
    vyl::UpdateInfo info;
    bool succeeded = false;
};

/** One query through service, answered on the message thread. */
Answer checkOnce (vyl::UpdateService& service)
{
    auto answer = std::make_shared<Answer>();
    service.checkForUpdates ([answer] (vyl::UpdateInfo info, bool ok)
                             {
        answer->arrived = true;
        answer->info = info;
        answer->succeeded = ok; });
    EXPECT_TRUE (zobtest::runMessagesUntil ([&]
                                            { return answer->arrived; }));
    return *answer;
}
} // namespace

TEST (UpdateVersions, ComparesDottedPartsAsNumbers)
{
    struct Case
    {
        const char* candidate;
        const char* reference;
        bool newer;
    };

    for (const auto c : { Case { "1.3.1", "1.3.0", true },
                          Case { "1.3", "1.3.0", false },
                          Case { "1.3.0", "1.3", false },
                          Case { "1.10", "1.3.0", true }, // 10 > 3, not a text comparison
                          Case { "2", "1.3.0", true },
                          Case { "1.2.9", "1.3.0", false },
                          Case { "1.3.0-beta", "1.3.0", false }, // reads as 1, 3, 0
                          Case { "1.3.1-beta", "1.3.0", true },
                          Case { " 1.4.0 ", "1.3.0", true },
                          Case { "", "1.3.0", false },
                          Case { "   ", "1.3.0", false },
                          Case { "1.4.0", "", false },
                          Case { "1..4", "1.3.0", false }, // the empty part counts as 0
                          Case { "1.3.0.1", "1.3.0", true },
                          Case { "1.-4", "1.3.0", false },
                          Case { "abc", "0.0.1", false },
                          Case { "1.99999999999999999999", "1.3.0", true } }) // saturates, no overflow
        EXPECT_EQ (vyl::isNewerVersion (c.candidate, c.reference), c.newer) << c.candidate << " vs " << c.reference;
}

TEST (UpdateService, StoresAPlainAnswerAndComputesAvailability)
{
    auto fake = std::make_shared<FakeUpdateManifest>();
    vyl::UpdateService service (FakeUpdateManifest::fetcherFor (fake));

    EXPECT_TRUE (service.getCachedUpdateInfo().version.isEmpty());

    fake->answer ("1.4.0", "https://www.corvale-audio.example/zob/download?v=1.4.0");
    auto answer = checkOnce (service);
    EXPECT_TRUE (answer.succeeded);
    EXPECT_TRUE (answer.info.available);
    EXPECT_EQ (answer.info.version, juce::String ("1.4.0"));
    EXPECT_EQ (answer.info.downloadUrl, juce::String ("https://www.corvale-audio.example/zob/download?v=1.4.0"));
    EXPECT_EQ (service.getCachedUpdateInfo().downloadUrl, answer.info.downloadUrl);

    // A failed query keeps the stored answer and reports failure.
    fake->succeeds = false;
    answer = checkOnce (service);
    EXPECT_FALSE (answer.succeeded);
    EXPECT_EQ (answer.info.version, juce::String ("1.4.0"));
    EXPECT_TRUE (answer.info.available);

    // The same version as ours, without a download address, replaces it.
    fake->answer ("{\"version\":\"1.3.0\"}");
    answer = checkOnce (service);
    EXPECT_TRUE (answer.succeeded);
    EXPECT_FALSE (answer.info.available);
    EXPECT_EQ (answer.info.version, juce::String ("1.3.0"));
    EXPECT_TRUE (answer.info.downloadUrl.isEmpty());
}

TEST (UpdateService, HostileOrMalformedAnswersAreFailedQueries)
{
    const auto goodUrl = juce::String ("https://www.corvale-audio.example/zob");
    const juce::String deepNesting = "{\"version\":\"1.4.0\",\"x\":" + juce::String::repeatedString ("[", 5000) + "}";

    struct Case
    {
        juce::String body;
        const char* why;
    };

    const Case cases[] = {
        { "", "empty body" },
        { "not json at all", "garbage" },
        { "[\"1.4.0\"]", "not an object" },
        { "{\"downloadUrl\":\"https://www.corvale-audio.example/zob\"}", "no version" },
        { "{\"version\":140}", "version not a text" },
        { "{\"version\":\"1.4.0\",\"downloadUrl\":7}", "address not a text" },
        { "{\"version\":\"1.4.0; rm -rf ~\"}", "version with shell text" },
        { "{\"version\":\"1.4.0-beta\"}", "version with letters" },
        { "{\"version\":\"1..4\"}", "empty version part" },
        { "{\"version\":\"1.4.0.0.1\"}", "too many parts" },
        { "{\"version\":\"123456.0\"}", "part too long" },
        { "{\"version\":\"\"}", "empty version" },
        { deepNesting, "nesting deep enough to exhaust the parser's stack" },
        { "{\"version\":\"1.4.0\",\"pad\":\"" + juce::String::repeatedString ("x", 5000) + "\"}", "oversized" },
        { "{\"version\":\"1.4.0\",\"downloadUrl\":\"https://evil.example/\"}", "foreign address" },
    };

    for (const auto& c : cases)
    {
        auto fake = std::make_shared<FakeUpdateManifest>();
        vyl::UpdateService service (FakeUpdateManifest::fetcherFor (fake));
        fake->answer ("1.3.5", goodUrl);
        ASSERT_TRUE (checkOnce (service).succeeded);

        fake->answer (c.body);
        const auto answer = checkOnce (service);
        EXPECT_FALSE (answer.succeeded) << c.why;
        EXPECT_EQ (answer.info.version, juce::String ("1.3.5")) << c.why;
        EXPECT_EQ (answer.info.downloadUrl, goodUrl) << c.why;
    }
}

TEST (UpdateService, AcceptsOnlyPlainHttpsAddressesOnOurHost)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };

    const Case cases[] = {
        { "https://corvale-audio.example", true },
        { "https://www.corvale-audio.example/zob/download?v=1.4.0&os=linux#notes", true },
        { "https://downloads.eu.corvale-audio.example/ZOB%201.4.0.deb", true },
        { "HTTPS://WWW.Corvale-Audio.example/zob", true },
        { "http://www.corvale-audio.example/zob", false }, // not https
        { "ftp://www.corvale-audio.example/zob", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https://corvale-audio.example.evil.example/", false }, // our name as a prefix
        { "https://evilcorvale-audio.example/", false }, // our name as a suffix without the dot
        { "https://corvale-audio.example@evil.example/", false }, // user-info
        { "https://user:pass@www.corvale-audio.example/", false },
        { "https://www.corvale-audio.example:8443/", false }, // port
        { "https://www.corvale-audio.example:/", false },
        { "https://www.corvale-audio.example./", false }, // trailing dot
        { "https://www..corvale-audio.example/", false },
        { "https://-x.corvale-audio.example/", false },
        { "https://www%2ecorvale-audio.example/", false }, // encoded host
        { "https://evil.example\\.corvale-audio.example/", false }, // backslash read as a path by some
        { "https://www.corvale-audio.example/\"; touch /tmp/pwned; \"", false }, // breaks out of the quotes
        { "https://www.corvale-audio.example/$(touch /tmp/pwned)", false },
        { "https://www.corvale-audio.example/`id`", false },
        { "https://www.corvale-audio.example/a b", false },
        { "https://www.corvale-audio.example/\nx", false },
        { "https://www.corvale-audio.example/'x'", false },
        { "https://www.corvale-audio.example/!x", false },
        { "https://www.corvale-audio.example/\xc3\xa9", false }, // beyond plain ASCII
        { "https://", false },
        { "https:///zob", false },
        { "//www.corvale-audio.example/zob", false },
        { " https://www.corvale-audio.example/zob", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vyl::UpdateService::isAcceptedDownloadAddress (juce::String::fromUTF8 (c.address)), c.accepted) << c.address;

    const auto longPath = "https://www.corvale-audio.example/" + juce::String::repeatedString ("a", 2000);
    EXPECT_FALSE (vyl::UpdateService::isAcceptedDownloadAddress (longPath));

    // The same rule applies to what the service stores: a hostile address fails the query.
    auto fake = std::make_shared<FakeUpdateManifest>();
    vyl::UpdateService service (FakeUpdateManifest::fetcherFor (fake));
    fake->answer ("1.4.0", "https://www.corvale-audio.example/$(touch /tmp/pwned)");
    const auto answer = checkOnce (service);
    EXPECT_FALSE (answer.succeeded);
    EXPECT_TRUE (answer.info.version.isEmpty());
    EXPECT_TRUE (answer.info.downloadUrl.isEmpty());
}

TEST (UpdateService, RequestsDuringAQueryShareItsAnswer)
{
    auto fake = std::make_shared<FakeUpdateManifest>();
    fake->answer ("1.4.0", "");
    fake->holdFetches = true;
    vyl::UpdateService service (FakeUpdateManifest::fetcherFor (fake));

    int answers = 0;
    service.checkForUpdates ([&] (vyl::UpdateInfo, bool ok)
                             { answers += ok ? 1 : 100; });
    ASSERT_TRUE (zobtest::runMessagesUntil ([&]
                                            { return fake->fetches == 1; }));
    service.checkForUpdates ([&] (vyl::UpdateInfo, bool ok)
                             { answers += ok ? 1 : 100; });

    fake->release.signal();
    ASSERT_TRUE (zobtest::runMessagesUntil ([&]
                                            { return answers == 2; }));
    EXPECT_EQ (fake->fetches.load(), 1);

    // A later request starts a new query on the same service.
    service.checkForUpdates ([&] (vyl::UpdateInfo, bool ok)
                             { answers += ok ? 1 : 100; });
    ASSERT_TRUE (zobtest::runMessagesUntil ([&]
                                            { return answers == 3; }));
    EXPECT_EQ (fake->fetches.load(), 2);
}

TEST (UpdateService, DestroyedMidQueryStopsTheFetchAndDropsTheAnswer)
{
    auto fake = std::make_shared<FakeUpdateManifest>();
    fake->answer ("1.4.0", "");
    fake->holdFetches = true;
    bool called = false;

    {
        vyl::UpdateService service (FakeUpdateManifest::fetcherFor (fake));
        service.checkForUpdates ([&] (vyl::UpdateInfo, bool)
                                 { called = true; });
        ASSERT_TRUE (zobtest::runMessagesUntil ([&]
                                                { return fake->fetches == 1; }));
    } // joins the worker, which the fetch's stop test lets go

    EXPECT_TRUE (fake->sawStop);
    zobtest::runMessagesUntil ([]
                               { return false; },
                               50);
    EXPECT_FALSE (called);
}

namespace
{
/** An HTTP server on the loopback address for the service's real transport: it answers
    each request with response, or holds the connection open without answering. */
class LoopbackServer : private juce::Thread
{
public:
    explicit LoopbackServer (juce::String responseText, bool answers = true)
        : juce::Thread ("loopback update server"), response (std::move (responseText)), answering (answers)
    {
        // A proxy named in the environment must not carry the test's requests away.
        ::setenv ("no_proxy", "*", 1);
        ::setenv ("NO_PROXY", "*", 1);

        // A client that stops reading (the service drops an oversized answer) must not end
        // the test program when the server writes on: the write then merely fails.
        ::signal (SIGPIPE, SIG_IGN);

        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    bool isListening() const { return listening; }
    juce::URL address (const juce::String& path) const
    {
        return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path);
    }

    std::atomic<int> requests { 0 };

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                return;

            juce::String request;
            char buffer[512];

            while (! request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
            {
                const auto got = client->read (buffer, (int) sizeof (buffer), false);

                if (got <= 0)
                    break;

                request += juce::String (buffer, (size_t) got);
            }

            ++requests;

            if (answering)
                client->write (response.toRawUTF8(), (int) response.getNumBytesAsUTF8());
            else
                while (! threadShouldExit())
                    sleep (5);
        }
    }

    juce::StreamingSocket listener;
    bool listening = false;
    const juce::String response;
    const bool answering;
};

juce::String httpResponse (const juce::String& status, const juce::String& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
           + "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

TEST (UpdateServiceTransport, FetchesTheManifestOverTheWeb)
{
    struct Case
    {
        juce::String response;
        bool succeeds;
        const char* why;
    };

    const Case cases[] = {
        { httpResponse ("200 OK", "{\"version\":\"1.4.0\",\"downloadUrl\":\"https://www.corvale-audio.example/zob\"}"), true, "manifest" },
        { httpResponse ("404 Not Found", "{\"version\":\"1.4.0\"}"), false, "not found" },
        { httpResponse ("200 OK", "{\"version\":\"1.4.0\",\"pad\":\"" + juce::String::repeatedString ("x", 9000) + "\"}"), false, "oversized" },
        { httpResponse ("302 Found", "").replace ("Content-Type: application/json", "Location: http://127.0.0.1:9/"), false, "redirect" },
    };

    for (const auto& c : cases)
    {
        LoopbackServer server (c.response);
        ASSERT_TRUE (server.isListening());
        vyl::UpdateService service (server.address ("/zob/latest.json"));
        const auto answer = checkOnce (service);
        EXPECT_EQ (answer.succeeded, c.succeeds) << c.why;
        EXPECT_EQ (answer.info.version, juce::String (c.succeeds ? "1.4.0" : "")) << c.why;
        EXPECT_EQ (server.requests.load(), 1) << c.why;
    }
}

TEST (UpdateServiceTransport, DestroyingTheServiceCancelsAFetchThatWaitsForTheServer)
{
    LoopbackServer server ({}, false);
    ASSERT_TRUE (server.isListening());
    bool called = false;

    {
        vyl::UpdateService service (server.address ("/zob/latest.json"));
        service.checkForUpdates ([&] (vyl::UpdateInfo, bool)
                                 { called = true; });
        ASSERT_TRUE (zobtest::runMessagesUntil ([&]
                                                { return server.requests == 1; }));
    } // must return although the server never answers

    zobtest::runMessagesUntil ([]
                               { return false; },
                               50);
    EXPECT_FALSE (called);
}
