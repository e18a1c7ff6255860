#pragma once

#include "tests/Plugins/Zorv/EditorTestSupport.h"
#include "tests/kit/graphs/GraphTestSupport.h"
#include "tests/support/ScreenTexts.h"

#include "framework/processor/ProductInfo.h"

#include <optional>

namespace zorv::test
{
/** Private application-data folders, from before the processor is made until after it has gone. */
struct PrivateFolders
{
    PrivateFolders() { tarsik::SystemFolders::setOverrides (folders.get().getChildFile ("user"), folders.get().getChildFile ("common")); }
    ~PrivateFolders() { tarsik::SystemFolders::setOverrides ({}, {}); }

    ScopedTempFolder folders { "first-start" };
};

/** A user's first start: private application-data folders that hold only the installed
    factory presets, a new processor and its editor in a window on the display. */
struct FirstStart : PrivateFolders, EditorFixture
{
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display";

        openWindow();
    }

    juce::File settingsOnDisk() const { return tarsik::ProductInfo::getUserFolder().getChildFile ("settings.settings"); }

    /** What the tooltip strip shows with the pointer resting on a point of the component
        (its centre by default), once the strip has looked again. */
    juce::String stripTextOver (juce::Component& c, std::optional<juce::Point<int>> at = {})
    {
        EXPECT_TRUE (input.moveTo (c, at.value_or (c.getLocalBounds().getCentre())));
        EXPECT_TRUE (letTimersRun (33));
        return editor->getTooltipPanel().getShownText();
    }

    /** Types the text key by key into whatever holds the keyboard focus. */
    void typeKeys (const juce::String& text) { UserInput::type (*editor, text); }

    void savePicture (const juce::String& name)
    {
        saveArtefact (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), name + ".png");
    }
};
} // namespace zorv::test
