#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zorv::test
{
/** A top-level window for a component under test, on a peer of its own that no window
    system backs: what it holds is showing and takes keyboard focus as in a window on
    screen (text editors need both), without a display and without taking the display's
    focus from another test. The content keeps its bounds, and leaves when the window goes.
*/
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Component& contentToShow) : content (contentToShow)
    {
        setBounds (0, 0, juce::jmax (1, content.getRight()), juce::jmax (1, content.getBottom()));
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        removeChildComponent (&content);
        removeFromDesktop();
    }

private:
    class Peer final : public juce::ComponentPeer
    {
    public:
        Peer (juce::Component& owner, int windowStyle) : juce::ComponentPeer (owner, windowStyle) {}

        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool takeKeyboardFocus) override { focused = focused || takeKeyboardFocus; }
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return focused; }
        void grabFocus() override { focused = true; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    private:
        juce::Rectangle<int> bounds;
        bool focused = false;
    };

    juce::ComponentPeer* createNewPeer (int windowStyle, void*) override { return new Peer (*this, windowStyle); }

    juce::Component& content;
};
} // namespace zorv::test
