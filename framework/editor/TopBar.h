#pragma once

#include "kit/controls/Buttons.h"
#include "kit/controls/Panel.h"

#include <functional>

namespace tarsik
{
/** The strip along the top of every editor: the product name, the preset controls and
    tool buttons centred, and the bypass button near the right edge. Each control calls
    one callback; the editor pushes the preset state in through updatePresetControls. */
class TopBar : public tovi::Panel
{
public:
    explicit TopBar (juce::AudioProcessorValueTreeState& parameterState);
    ~TopBar() override;

    /** presetName is shown while the index names no preset of the menu (-1). */
    void updatePresetControls (int index, bool canGoPrevious, bool canGoNext,
                               juce::PopupMenu presetMenu, bool browserOpen,
                               const juce::String& presetName = {});

    void lookAndFeelChanged() override;
    void resizePanel() override;

    std::function<void()> onManual = [] {};
    std::function<void()> onSettings = [] {};
    std::function<void()> onSave = [] {};
    std::function<void()> onPrevious = [] {};
    std::function<void()> onNext = [] {};
    std::function<void()> onToggleBrowser = [] {};
    std::function<void (int)> onPresetSelected = [] (int) {};
    /** The preset menu is about to open: the last moment to bring it up to date. */
    std::function<void()> onPresetMenuOpening = [] {};

    /** A combo box that says when its menu is about to open. */
    class PresetSelector : public juce::ComboBox
    {
    public:
        std::function<void()> onMenuOpening;

        void showPopup() override
        {
            if (onMenuOpening)
                onMenuOpening();
            juce::ComboBox::showPopup();
        }
    };

    tovi::IconButton browserButton;
    tovi::IconButton previousButton;
    tovi::IconButton nextButton;
    tovi::IconButton saveButton;
    PresetSelector presetSelector;
    tovi::IconButton manualButton;
    tovi::IconButton settingsButton;
    tovi::params::IconButton bypassButton;
    juce::Label productLabel;

    static constexpr int narrowBarWidth = 700;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
} // namespace tarsik
