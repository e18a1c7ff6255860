/*
 * Pins the product's identity and the rule for its folders: maker, then product, below a per-user
 * and a shared base. The bases come from overrides or, without them, from the environment. Both
 * are process-wide, so a test that changes them puts them back for the next one.
 */
#include "framework/processor/ProductInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tarsik::ProductInfo;
using tarsik::SystemFolders;

// Clears both overrides at the end of the scope, also when a failed assertion leaves the test
// early.
struct OverrideReset
{
    ~OverrideReset() { SystemFolders::setOverrides ({}, {}); }
};

TEST (ProductInfo, Identity)
{
    EXPECT_STREQ (ProductInfo::name, "Zorv");
    EXPECT_STREQ (ProductInfo::maker, "Tarsik");
    EXPECT_STREQ (ProductInfo::version, "1.6.0");
    EXPECT_EQ (ProductInfo::getStateType(), "zorv");
}

TEST (ProductInfo, FoldersAreMakerThenProduct)
{
    OverrideReset reset;
    zorv::test::ScopedTempFolder user ("user"), common ("common");
    SystemFolders::setOverrides (user.get(), common.get());

    EXPECT_EQ (ProductInfo::getUserFolder(), user.get().getChildFile ("Tarsik").getChildFile ("Zorv"));
    EXPECT_EQ (ProductInfo::getSharedFolder(), common.get().getChildFile ("Tarsik").getChildFile ("Zorv"));

    // Looking the folders up creates nothing.
    EXPECT_FALSE (ProductInfo::getUserFolder().exists());
}

TEST (ProductInfo, EnvironmentChoosesTheFoldersOfTheTestRun)
{
    const auto home = zorv::test::getTestHome();
    EXPECT_EQ (ProductInfo::getUserFolder(), home.getChildFile (".config/Tarsik/Zorv"));
    EXPECT_EQ (ProductInfo::getSharedFolder(), home.getChildFile ("common/Tarsik/Zorv"));
}

TEST (ProductInfo, AnUnusableFolderIsReportedAsNone)
{
    OverrideReset reset;

    for (const auto* path : { "/", "relative/folder", "" })
    {
        SCOPED_TRACE (path);
        // A variable that was not set is read, and later put back, as empty text, which counts as
        // not set.
        const auto previous = juce::SystemStats::getEnvironmentVariable ("TARSIK_APPDATA", {});
        setenv ("TARSIK_APPDATA", path, 1);
        // Must stand between the two setenv calls, since the environment is consulted when the
        // folder is asked for.
        const auto folder = ProductInfo::getUserFolder();
        setenv ("TARSIK_APPDATA", previous.toRawUTF8(), 1);

        if (juce::String (path).isEmpty())
            EXPECT_NE (folder, juce::File()); // empty means "not set": the system's folder
        else
            EXPECT_EQ (folder, juce::File());
    }

    // An override gets the same check as the environment: the root is refused for both folders.
    SystemFolders::setOverrides (juce::File ("/"), juce::File ("/"));
    EXPECT_EQ (ProductInfo::getUserFolder(), juce::File());
    EXPECT_EQ (ProductInfo::getSharedFolder(), juce::File());
}
} // namespace
