// The update request as the service receives it from an instance that a host program loads.
#include "host/PluginHost.h"
#include "support/StubHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Runs a host program as a child process under several file names and compares the whole request
// body that each run causes. A case copies the program, starts it with the stub server's address
// and the machine fixture in its environment, and waits for the request. The child is told to stay
// until the "request seen" file exists, so that file is created only once the wait is over; the
// exit code and the body are checked after that.
TEST (UpdateRequestFromAHost, NamesTheHostProgramThatLoadedTheInstance)
{
    // The host is known by its program's file name; the machine by a fixture of its files.
    const zorv::test::ScopedTempFolder folder ("hosts");
    const auto machine = folder.get().getChildFile ("machine");
    ASSERT_TRUE (machine.getChildFile ("sys/class/dmi/id").createDirectory());
    ASSERT_TRUE (machine.getChildFile ("sys/class/dmi/id/board_serial").replaceWithText ("M4CH1NE\n", false, false, nullptr));
    ASSERT_TRUE (machine.getChildFile ("proc").createDirectory());
    ASSERT_TRUE (machine.getChildFile ("proc/cpuinfo").replaceWithText (
        "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: Intel(R) Xeon(R)\n", false, false, nullptr));
    // The hashed text is the serial with its newline, then family 6, model 85, model name and
    // vendor, with nothing between them. The cast prints the signed hash as an unsigned number.
    const auto id = juce::String ((juce::uint64) juce::String ("M4CH1NE\n685Intel(R) Xeon(R)GenuineIntel").hashCode64());

    const auto host = zorv::test::getBuildDir().getChildFile ("tests/host/zorvhost");
    ASSERT_TRUE (host.existsAsFile());
    const auto plugin = zorv::host::deliverableInBuild (zorv::test::getBuildDir(), zorv::host::Format::vst);

    struct Case { const char* program; const char* sent; };
    for (const auto& c : { Case { "ardour8", "Ardour" }, Case { "Bitwig Studio", "Bitwig Studio" },
                           Case { "Waveform 12", "Tracktion Waveform" }, Case { "zorvhost", "Unknown" } })
    {
        SCOPED_TRACE (c.program);
        const auto copy = folder.get().getChildFile (c.program);
        ASSERT_TRUE (host.copyFileTo (copy));
        ASSERT_TRUE (copy.setExecutePermission (true));

        zorv::test::StubHttpServer server;
        setenv ("TARSIK_UPDATE_URL", server.getAddress().toRawUTF8(), 1);
        setenv ("TARSIK_MACHINE_ROOT", machine.getFullPathName().toRawUTF8(), 1);
        const auto seen = folder.get().getChildFile ("request seen");
        // A file left from the previous case would let the new child leave at once.
        seen.deleteFile();
        juce::ChildProcess process;
        const auto started = process.start (juce::StringArray { copy.getFullPathName(), "--format", "vst",
                                                                "--stay-until", seen.getFullPathName(), plugin.getFullPathName() });
        // The child has its own copy of the environment from its start, so the test's is cleared
        // before an assertion can return.
        unsetenv ("TARSIK_UPDATE_URL");
        unsetenv ("TARSIK_MACHINE_ROOT");
        ASSERT_TRUE (started);

        // EXPECT, so that the file is created even after a timeout and the child can end.
        EXPECT_TRUE (server.waitForRequests (1, 30000)) << "no request came";
        seen.create();
        // Reads until the child's output closes; waiting for the exit first could block a child
        // whose pipe is full.
        const auto output = process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (60000));
        EXPECT_EQ (process.getExitCode(), 0u) << output;

        const auto requests = server.getRequests();
        ASSERT_FALSE (requests.empty()) << output;
        for (const auto& request : requests)
            EXPECT_EQ (request.body, "{\r\n  \"plugin\": \"Zorv\",\r\n  \"plugin_version\": \"1.6.0\",\r\n  \"host\": \"" + juce::String (c.sent)
                                     + "\",\r\n  \"format\": \"VST\",\r\n  \"os\": \"Linux\",\r\n  \"id\": \"" + id + "\"\r\n}");
        copy.deleteFile();
    }
}
