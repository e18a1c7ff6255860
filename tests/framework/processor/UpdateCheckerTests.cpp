#include "framework/processor/UpdateChecker.h"
#include "support/StubHttpServer.h"
#include "support/TestSupport.h"
#include "tests/framework/processor/TestProcessor.h"

#include <gtest/gtest.h>

using tarsik::UpdateChecker;
using zorv::test::StubHttpServer;

namespace
{
bool waitUntilFinished (const UpdateChecker& checker, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! checker.hasFinished() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    return checker.hasFinished();
}

struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
    {
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment() { unsetenv (name); }
    const char* name;
};

double millisecondsToDestroy (std::unique_ptr<UpdateChecker>& checker)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

TEST (UpdateChecker, SendsOnePostWithTheHeadersAndTheJsonBody)
{
    StubHttpServer server;
    ASSERT_TRUE (server.isRunning());

    UpdateChecker checker (juce::AudioProcessor::wrapperType_VST3, server.getAddress());
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    ASSERT_TRUE (waitUntilFinished (checker, 10000));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.target, "/api/check-for-updates");
    EXPECT_EQ (request.header ("Content-Type"), "application/json");
    EXPECT_EQ (request.header ("Accept"), "application/json");
    EXPECT_LT (request.headerLines.indexOf ("Content-Type: application/json"), request.headerLines.indexOf ("Accept: application/json"));
    EXPECT_EQ (request.body, checker.createRequestBody());

    const auto json = juce::JSON::parse (request.body);
    auto* object = json.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys, juce::StringArray ({ "plugin", "plugin_version", "host", "format", "os", "id" }));

    EXPECT_EQ (json["plugin"].toString(), "Zorv");
    EXPECT_EQ (json["plugin_version"].toString(), "1.6.0");
    EXPECT_EQ (json["host"].toString(), UpdateChecker::describeHost (juce::PluginHostType().getHostDescription()));
    EXPECT_EQ (json["format"].toString(), "VST3");
    EXPECT_EQ (json["os"].toString(), "Linux");
    EXPECT_EQ (json["id"].toString(), UpdateChecker::getDeviceId());
    EXPECT_TRUE (json["id"].toString().containsOnly ("0123456789"));
    EXPECT_TRUE (request.body.contains ("\n")); // JUCE's default, multi-line layout
}

TEST (UpdateChecker, OneRequestPerProcessorInstance)
{
    StubHttpServer server;
    const ScopedEnvironment address ("TARSIK_UPDATE_URL", server.getAddress());

    for (int i = 0; i < 3; ++i)
    {
        TestProcessor processor;
        ASSERT_TRUE (server.waitForRequests ((size_t) i + 1, 10000));
    }

    juce::Thread::sleep (200);
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    for (const auto& request : requests)
        EXPECT_EQ (juce::JSON::parse (request.body)["format"].toString(), "Undefined");
}

TEST (UpdateChecker, FollowsAtMostFiveRedirects)
{
    for (const auto redirects : { 5, 6 })
    {
        StubHttpServer server (StubHttpServer::Mode::answer, redirects);
        UpdateChecker checker (juce::AudioProcessor::wrapperType_VST, server.getAddress());
        ASSERT_TRUE (waitUntilFinished (checker, 10000));

        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 6u) << redirects; // the first request and five redirects
        EXPECT_EQ (requests.back().target, "/api/check-for-updates?hop=5");
    }
}

TEST (UpdateChecker, ARedirectedRequestArrivesWhereTheServerSentIt)
{
    // 307 and 308 forbid changing the request; after 301, 302 and 303 a client may send
    // another method, so only where the request goes is checked.
    struct Case { int status; bool keepsTheRequest; };
    for (const auto& c : { Case { 307, true }, Case { 308, true }, Case { 301, false }, Case { 302, false }, Case { 303, false } })
    {
        StubHttpServer server (StubHttpServer::Mode::answer, { 1, c.status, "/moved/check" });
        UpdateChecker checker (juce::AudioProcessor::wrapperType_VST3, server.getAddress());
        ASSERT_TRUE (waitUntilFinished (checker, 10000)) << c.status;

        const auto requests = server.getRequests();
        EXPECT_EQ (requests.size(), 2u) << c.status << ": the redirect was not followed once";
        if (requests.size() != 2)
            continue;

        EXPECT_EQ (requests[0].target, "/api/check-for-updates") << c.status;
        const auto& followUp = requests[1];
        EXPECT_EQ (followUp.target, "/moved/check?hop=1") << c.status;

        if (c.keepsTheRequest)
        {
            EXPECT_EQ (followUp.method, "POST") << c.status;
            EXPECT_EQ (followUp.body, checker.createRequestBody()) << c.status;
            EXPECT_EQ (followUp.header ("Content-Length"), juce::String (followUp.body.getNumBytesAsUTF8())) << c.status;
            EXPECT_EQ (followUp.header ("Content-Type"), "application/json") << c.status;
            EXPECT_EQ (followUp.header ("Accept"), "application/json") << c.status;
        }
    }
}

TEST (UpdateChecker, DestroyingDuringASilentRequestReturnsAtOnce)
{
    StubHttpServer server (StubHttpServer::Mode::silent);

    // At different points of the network layer's internal one-second waits.
    for (int i = 0; i < 6; ++i)
    {
        auto checker = std::make_unique<UpdateChecker> (juce::AudioProcessor::wrapperType_VST3, server.getAddress());
        ASSERT_TRUE (server.waitForRequests ((size_t) i + 1, 10000));
        juce::Thread::sleep (20 + 170 * i);
        EXPECT_LT (millisecondsToDestroy (checker), 300.0) << i;
    }
}

TEST (UpdateChecker, GivesUpOnAServerThatNeverAnswers)
{
    // Hosts keep plug-ins loaded for hours: a silent server must not keep a connection open all that time.
    StubHttpServer server (StubHttpServer::Mode::silent);
    UpdateChecker checker (juce::AudioProcessor::wrapperType_VST3, server.getAddress());
    ASSERT_TRUE (server.waitForRequests (1, 10000));
    const auto asked = juce::Time::getMillisecondCounterHiRes();

    ASSERT_TRUE (waitUntilFinished (checker, 15000)) << "still waiting for an answer 15 s after the request";
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - asked, 2500.0) << "gave up before the 3 s timeout";
    EXPECT_TRUE (server.waitUntilHeldConnectionsClosed (2000)) << "the request ended but its connection stays open";
}

TEST (UpdateChecker, DestroyingRightAfterCreationReturnsAtOnce)
{
    StubHttpServer silent (StubHttpServer::Mode::silent);
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto refusedAddress = "http://127.0.0.1:" + juce::String (closed.getBoundPort());
    closed.close();

    for (const auto& address : { silent.getAddress(), refusedAddress, juce::String() })
        for (int i = 0; i < 5; ++i)
        {
            auto checker = std::make_unique<UpdateChecker> (juce::AudioProcessor::wrapperType_VST3, address);
            EXPECT_LT (millisecondsToDestroy (checker), 500.0) << address;
        }
}

TEST (UpdateChecker, WithoutAnAddressNothingIsSent)
{
    EXPECT_EQ (UpdateChecker::getServiceAddress(), juce::String()); // the build's default

    UpdateChecker checker (juce::AudioProcessor::wrapperType_VST3, {});
    EXPECT_TRUE (waitUntilFinished (checker, 2000));
}

TEST (UpdateChecker, TheEnvironmentChoosesTheAddress)
{
    const ScopedEnvironment address ("TARSIK_UPDATE_URL", " https://updates.example.invalid/ ");
    EXPECT_EQ (UpdateChecker::getServiceAddress(), "https://updates.example.invalid/");
}

TEST (UpdateChecker, OnlyHttpsOrLoopbackHttpAddressesAreUsed)
{
    struct Case { const char* address; const char* url; };
    for (const auto& c : { Case { "https://updates.example.invalid", "https://updates.example.invalid/api/check-for-updates" },
                           Case { "https://updates.example.invalid:8443/base/", "https://updates.example.invalid:8443/base/api/check-for-updates" },
                           Case { "HTTPS://Updates.Example.Invalid", "HTTPS://Updates.Example.Invalid/api/check-for-updates" },
                           Case { "http://127.0.0.1:8080", "http://127.0.0.1:8080/api/check-for-updates" },
                           Case { "http://localhost:1/", "http://localhost:1/api/check-for-updates" },
                           Case { "http://[::1]:80", "http://[::1]:80/api/check-for-updates" },
                           Case { "http://updates.example.invalid", "" },
                           Case { "http://127.0.0.1.example.invalid", "" },
                           Case { "https://user:secret@updates.example.invalid", "" },
                           Case { "https://updates.example.invalid/?q=1", "" },
                           Case { "ftp://updates.example.invalid", "" },
                           Case { "file:///etc/passwd", "" },
                           Case { "updates.example.invalid", "" },
                           Case { "https://", "" },
                           Case { "", "" } })
        EXPECT_EQ (UpdateChecker::makeRequestUrl (c.address).toString (false), c.url) << c.address;
}

TEST (UpdateChecker, RedirectTargetsMeetTheSameRules)
{
    const juce::URL from ("https://updates.example.invalid/api/check-for-updates");
    struct Case { const char* location; const char* url; };
    for (const auto& c : { Case { "/v2/check?x=1", "https://updates.example.invalid/v2/check?x=1" },
                           Case { "https://mirror.example.invalid/api", "https://mirror.example.invalid/api" },
                           Case { "http://mirror.example.invalid/api", "" },
                           Case { "//mirror.example.invalid/api", "" },
                           Case { "relative/path", "" },
                           Case { "", "" } })
        EXPECT_EQ (UpdateChecker::resolveRedirect (from, c.location).toString (true), c.url) << c.location;

    EXPECT_EQ (UpdateChecker::resolveRedirect (juce::URL ("http://127.0.0.1:9/a"), "/b?hop=1").toString (true),
               "http://127.0.0.1:9/b?hop=1");
}

TEST (UpdateChecker, NamesTheHostFormatAndSystem)
{
    struct HostCase { const char* description; const char* sent; };
    for (const auto& c : { HostCase { "Ableton Live 11", "Ableton Live" },
                           HostCase { "Steinberg Cubase 12 Pro", "Steinberg Cubase" },
                           HostCase { "Steinberg Nuendo 4", "Steinberg Nuendo" },
                           HostCase { "Steinberg Wavelab 11", "Steinberg Wavelab" },
                           HostCase { "Cakewalk Sonar 8", "Cakewalk Sonar" },
                           HostCase { "Ableton Live and Steinberg Cubase", "Ableton Live" },
                           HostCase { "REAPER", "REAPER" },
                           HostCase { "Unknown", "Unknown" } })
        EXPECT_EQ (UpdateChecker::describeHost (c.description), c.sent);

    using W = juce::AudioProcessor::WrapperType;
    struct FormatCase { W type; const char* name; };
    for (const auto& c : { FormatCase { juce::AudioProcessor::wrapperType_Undefined, "Undefined" },
                           FormatCase { juce::AudioProcessor::wrapperType_VST, "VST" },
                           FormatCase { juce::AudioProcessor::wrapperType_VST3, "VST3" },
                           FormatCase { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
                           FormatCase { juce::AudioProcessor::wrapperType_AudioUnitv3, "AUv3" },
                           FormatCase { juce::AudioProcessor::wrapperType_AAX, "AAX" },
                           FormatCase { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
                           FormatCase { juce::AudioProcessor::wrapperType_Unity, "Unity" },
                           FormatCase { juce::AudioProcessor::wrapperType_LV2, "LV2" } })
        EXPECT_EQ (UpdateChecker::describeFormat (c.type), c.name);

    using OS = juce::SystemStats;
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::Windows10), "Windows");
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::Windows7), "Windows");
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::MacOSX_10_15), "MacOS");
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::Linux), "Linux");
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::Android), "Unknown");
    EXPECT_EQ (UpdateChecker::describeOperatingSystem (OS::UnknownOS), "Unknown");
}

TEST (UpdateChecker, DeviceIdStartsNoProgramsFromThePath)
{
    const zorv::test::ScopedTempFolder folder ("fakebin");
    const auto marker = folder.get().getChildFile ("started");
    for (const auto* name : { "cat", "lscpu" })
    {
        const auto tool = folder.get().getChildFile (name);
        tool.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n");
        tool.setExecutePermission (true);
    }

    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", folder.get().getFullPathName().toRawUTF8(), 1);
    const auto id = UpdateChecker::getDeviceId();
    setenv ("PATH", savedPath.toRawUTF8(), 1);

    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (id.isNotEmpty());
    EXPECT_EQ (id, UpdateChecker::getDeviceId());
}
