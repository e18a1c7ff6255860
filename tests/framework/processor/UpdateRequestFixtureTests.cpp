// What the update service receives from an instance, on a machine the test describes.
#include "framework/processor/ProductInfo.h"
#include "framework/processor/UpdateChecker.h"
#include "support/StubHttpServer.h"
#include "support/TestSupport.h"
#include "tests/framework/processor/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using zorv::test::StubHttpServer;

/** The kernel's files that name the machine, below a root folder of the test's. */
struct MachineFixture
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    const char* expectedIdSource; // what JUCE's recipe hashes: `cat` of the DMI files, then lscpu's values
};

const char* const intelCpus =
    "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
    "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n\n"
    "processor\t: 1\nvendor_id\t: OtherVendor\ncpu family\t: 7\nmodel\t\t: 1\nmodel name\t: Other\n\n";

const char* const amdCpu =
    "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\nmodel\t\t: 33\n"
    "model name\t: AMD Ryzen 9 5900X 12-Core Processor\n\n";

const MachineFixture machines[] = {
    { "board serial",
      { { "sys/class/dmi/id/board_serial", "PF2XK7Q1\n" }, { "sys/class/dmi/id/bios_vendor", "Ignored\n" },
        { "proc/cpuinfo", intelCpus } },
      "PF2XK7Q1\n6158Intel(R) Core(TM) i7-8700 CPU @ 3.20GHzGenuineIntel" },
    { "no board serial: the BIOS facts",
      { { "sys/class/dmi/id/board_serial", "" },
        { "sys/class/dmi/id/bios_date", "03/14/2023\n" }, { "sys/class/dmi/id/bios_release", "5.27\n" },
        { "sys/class/dmi/id/bios_vendor", "American Megatrends International, LLC.\n" },
        { "sys/class/dmi/id/bios_version", "F8\n" },
        { "proc/cpuinfo", amdCpu } },
      "03/14/2023\n5.27\nAmerican Megatrends International, LLC.\nF8\n2533AMD Ryzen 9 5900X 12-Core ProcessorAuthenticAMD" },
    { "no DMI files", { { "proc/cpuinfo", amdCpu } }, "2533AMD Ryzen 9 5900X 12-Core ProcessorAuthenticAMD" },
};

/** JUCE's JSON writer in its default layout: two blanks of indent, CR LF line ends. */
juce::String expectedBody (const juce::String& id)
{
    return "{\r\n"
           "  \"plugin\": \"Zorv\",\r\n"
           "  \"plugin_version\": \"1.6.0\",\r\n"
           "  \"host\": \"Unknown\",\r\n"
           "  \"format\": \"Undefined\",\r\n"
           "  \"os\": \"Linux\",\r\n"
           "  \"id\": \"" + id + "\"\r\n"
           "}";
}
} // namespace

TEST (UpdateRequest, CarriesTheFactsOfTheMachineItRunsOn)
{
    int count = 0;
    for (const auto& machine : machines)
    {
        SCOPED_TRACE (machine.name);
        const zorv::test::ScopedTempFolder root ("machine" + juce::String (++count)); // each its own machine
        for (const auto& [path, content] : machine.files)
        {
            const auto file = root.get().getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));
        }

        tarsik::SystemFolders::setMachineRoot (root.get());
        StubHttpServer server;
        setenv ("TARSIK_UPDATE_URL", server.getAddress().toRawUTF8(), 1);
        {
            TestProcessor processor; // as a host creates an instance
            EXPECT_TRUE (server.waitForRequests (1, 10000)) << "no request came";
        }
        unsetenv ("TARSIK_UPDATE_URL");
        tarsik::SystemFolders::setMachineRoot ({});

        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 1u);
        const auto& request = requests.front();
        EXPECT_EQ (request.target, "/api/check-for-updates"); // method and headers: UpdateChecker's tests

        const auto id = juce::String ((juce::uint64) juce::String (machine.expectedIdSource).hashCode64());
        EXPECT_EQ (request.body, expectedBody (id));
    }
}
