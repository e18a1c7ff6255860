#include "tests/kit/controls/ControlsTestSupport.h"

#include "kit/controls/ToastManager.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
using namespace zorv::test;
using tovi::ToastKind;

struct ToastFixture : ControlsFixture
{
    /** Adds the manager to an editor stand-in of the given size. */
    void open (juce::Component& editor, int width = 400, int height = 300)
    {
        editor.setBounds (0, 0, width, height);
        editor.addChildComponent (manager);
        manager.setBounds (editor.getLocalBounds());
    }

    std::vector<int> toastYs() const
    {
        std::vector<int> ys;

        for (int i = 0; i < manager.getNumToasts(); ++i)
            ys.push_back (manager.getToast (i)->getY());

        return ys;
    }

    void clickToast (int index, int x)
    {
        Mouse::press (*manager.getToast (index), { (float) x, 25.0f });
    }

    tovi::ToastManager manager;
};

TEST_F (ToastFixture, ShowsAndLogsTheTextOfEachKind)
{
    ScopedLogCapture log;
    manager.showError ("Could not load preset");
    manager.showSuccess ("Preset saved");
    manager.showPersistentError ("Broken");
    manager.showToast ("Plain", ToastKind::success, false);

    EXPECT_EQ (log.lines, juce::StringArray ({ "ERROR: Could not load preset", "Preset saved", "ERROR: Broken", "Plain" }));
    ASSERT_EQ (manager.getNumToasts(), 4);
    EXPECT_EQ (manager.getToast (0)->message, "ERROR: Could not load preset");
    EXPECT_TRUE (manager.getToast (0)->dismissable);
    EXPECT_EQ (manager.getToast (1)->message, "Preset saved");
    EXPECT_EQ (manager.getToast (1)->kind, ToastKind::success);
    EXPECT_FALSE (manager.getToast (2)->dismissable);
    EXPECT_EQ (manager.getToast (2)->kind, ToastKind::persistentError);
    EXPECT_FALSE (manager.getToast (3)->dismissable);
}

TEST_F (ToastFixture, StacksToastsUnderEachOther)
{
    juce::Component editor;
    open (editor);
    EXPECT_FALSE (manager.isVisible());
    EXPECT_FALSE (manager.getWantsKeyboardFocus());
    EXPECT_TRUE (manager.isAlwaysOnTop());

    for (auto text : { "one", "two", "three" })
        manager.showError (text);

    EXPECT_TRUE (manager.isVisible());
    EXPECT_EQ (toastYs(), (std::vector<int> { 20, 80, 140 }));

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (manager.getToast (i)->getX(), 10);
        EXPECT_EQ (manager.getToast (i)->getWidth(), 380);
        EXPECT_EQ (manager.getToast (i)->getHeight(), 50);
        EXPECT_TRUE (manager.getToast (i)->isVisible());
    }
}

TEST_F (ToastFixture, DismissClicksRemoveToastsAndTheLastHidesTheOverlay)
{
    juce::Component editor;
    open (editor);
    manager.showError ("one");
    manager.showError ("two");
    manager.showError ("three");
    const auto width = manager.getToast (1)->getWidth();

    clickToast (1, width - 70); // on the edge: not yet the dismiss area
    ASSERT_TRUE (zorv::test::runPostedMessages());
    EXPECT_EQ (manager.getNumToasts(), 3);

    clickToast (1, width - 69);
    EXPECT_EQ (manager.getNumToasts(), 3); // removal waits for the change message
    ASSERT_TRUE (zorv::test::runPostedMessages());
    ASSERT_EQ (manager.getNumToasts(), 2);
    EXPECT_EQ (manager.getToast (1)->message, "ERROR: three");
    EXPECT_EQ (toastYs(), (std::vector<int> { 20, 80 }));

    clickToast (0, width - 10);
    ASSERT_TRUE (zorv::test::runPostedMessages());
    clickToast (0, width - 10);
    ASSERT_TRUE (zorv::test::runPostedMessages());
    EXPECT_EQ (manager.getNumToasts(), 0);
    EXPECT_FALSE (manager.isVisible());
}

TEST_F (ToastFixture, PersistentErrorsCannotBeDismissed)
{
    juce::Component editor;
    open (editor);
    manager.showPersistentError ("stays");
    clickToast (0, manager.getToast (0)->getWidth() - 10);
    ASSERT_TRUE (zorv::test::runPostedMessages());
    EXPECT_EQ (manager.getNumToasts(), 1);

    manager.removeToast (5); // outside the array: nothing removed
    EXPECT_EQ (manager.getNumToasts(), 1);
    manager.removeToast (0);
    EXPECT_EQ (manager.getNumToasts(), 0);
    EXPECT_FALSE (manager.isVisible());
}

TEST_F (ToastFixture, ToastsRaisedWithoutAnEditorShowWhenTheNextEditorOpens)
{
    manager.showError ("first");
    manager.showSuccess ("second");
    EXPECT_FALSE (manager.isVisible());
    EXPECT_FALSE (manager.getToast (0)->isVisible());

    {
        juce::Component editor;
        open (editor);
        EXPECT_TRUE (manager.isVisible());
        EXPECT_EQ (toastYs(), (std::vector<int> { 20, 80 }));
        editor.removeChildComponent (&manager);
    }

    // Closed: the toasts stay; a new one is kept but not shown until the next editor.
    manager.showError ("third");

    // The second editor gives the overlay the bounds it already has.
    juce::Component secondEditor;
    secondEditor.setBounds (0, 0, 400, 300);
    secondEditor.addChildComponent (manager);
    EXPECT_TRUE (manager.isVisible());
    EXPECT_EQ (toastYs(), (std::vector<int> { 20, 80, 140 }));
    EXPECT_TRUE (manager.getToast (2)->isVisible());
}

TEST_F (ToastFixture, ToastsFromOtherThreadsAreLoggedAtOnceAndShownOnTheMessageThread)
{
    juce::Component editor;
    open (editor);
    ScopedLogCapture log;

    std::thread host ([this] { manager.showError ("From the host"); });
    host.join();

    EXPECT_EQ (log.lines, juce::StringArray ("ERROR: From the host"));
    EXPECT_EQ (manager.getNumToasts(), 0);
    ASSERT_TRUE (zorv::test::runPostedMessages());
    ASSERT_EQ (manager.getNumToasts(), 1);
    EXPECT_EQ (manager.getToast (0)->message, "ERROR: From the host");
    EXPECT_TRUE (manager.isVisible());
}

TEST_F (ToastFixture, ToastsForADeletedManagerAreDropped)
{
    // The manager lives in storage of our own: after it is gone the storage is filled
    // with a pattern, and a late delivery that still reached the dead manager would
    // change it (or, under AddressSanitizer, be reported as a use after free).
    alignas (tovi::ToastManager) unsigned char storage[sizeof (tovi::ToastManager)];
    auto* doomed = new (storage) tovi::ToastManager();
    juce::Component editor;
    open (editor); // the live manager, to see where a stray toast would go

    ScopedLogCapture log;
    std::thread host ([doomed] { doomed->showSuccess ("late"); });
    host.join();
    doomed->~ToastManager();
    std::memset (storage, 0x5a, sizeof (storage));

    ASSERT_TRUE (zorv::test::runPostedMessages());

    EXPECT_EQ (log.lines, juce::StringArray ("late")); // logged at once, on the host's thread
    EXPECT_TRUE (std::all_of (std::begin (storage), std::end (storage), [] (unsigned char b) { return b == 0x5a; }));
    EXPECT_EQ (manager.getNumToasts(), 0);
}

TEST_F (ToastFixture, PaintsTheOverlayAndTheToasts)
{
    juce::Component editor;
    open (editor);
    manager.showError ("Broken preset");
    manager.showSuccess ("Preset saved");
    manager.showPersistentError ("Stays");

    const auto image = paintComponent (editor);
    // The Classic theme's warning and primary colours.
    const juce::Colour error (0xffe0624c), success (0xff3470b7);
    const auto white = juce::Colours::white;

    EXPECT_TRUE (pixelIs (image, 5, 5, juce::Colours::black.withAlpha ((juce::uint8) 204), 1));
    EXPECT_TRUE (pixelIs (image, 200, 22, error));
    EXPECT_TRUE (pixelIs (image, 200, 82, success));
    EXPECT_FALSE (pixelIs (image, 10, 20, error, 40)); // rounded corner

    // Text in the top left of each toast, "DISMISS" in the last 70 px of the dismissable ones.
    EXPECT_TRUE (areaContains (image, { 15, 25, 80, 20 }, white, 60));
    EXPECT_TRUE (areaContains (image, { 320, 20, 60, 50 }, white, 60));
    EXPECT_TRUE (areaContains (image, { 320, 80, 60, 50 }, white, 60));
    EXPECT_FALSE (areaContains (image, { 320, 140, 60, 50 }, white, 60));
}
} // namespace
