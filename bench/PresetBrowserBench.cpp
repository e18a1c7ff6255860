// Cost of showing the preset browser over a library of 1000 presets: every showing
// rebuilds the folder tree, the rows of the factory folder and the category badges, and
// lays the panel out. Also with the first paint, and the rebuild that a save while
// shown triggers.
#include "BenchSupport.h"
#include "Plugins/Zorv/DynamicEqAudioProcessor.h"
#include "framework/editor/PresetBrowser.h"
#include "kit/controls/ClassicTheme.h"
#include "kit/controls/JuceCompat.h"

#include <memory>

namespace
{
constexpr int presetsPerRoot = 500;
constexpr int foldersPerRoot = 10;

/** 500 factory and 500 user presets in ten folders each, with a few categories apiece. */
void writeLibrary (const juce::File& common, const juce::File& user)
{
    const juce::StringArray categories { "Bass", "Drums", "Vocals", "Mixing", "Mastering", "Tone", "Low End", "Air",
                                         "Sidechain", "Stereo", "Creative", "Filter", "De-essing", "Guitar", "Keys", "Pads" };
    // The XML is made once, by a processor that is gone before the first file is written. The
    // presets then differ only in folder, file name and the text that replaces CATEGORIES.
    juce::String text;
    {
        DynamicEqAudioProcessor processor;
        text = processor.getPresetManager().createPresetXml ({}, "A preset of the benchmark library", "CATEGORIES", "Tarsik")->toString();
    }

    const auto write = [&] (const juce::File& root, const juce::String& prefix)
    {
        for (int i = 0; i < presetsPerRoot; ++i)
        {
            const auto file = root.getChildFile ("Folder " + juce::String (i % foldersPerRoot))
                                  .getChildFile (prefix + " " + juce::String (i) + ".tpre");
            file.getParentDirectory().createDirectory();
            // Preset 37 gets entry 37 % 16 = 5, Tone, and entry (37 * 7 + 3) % 16 = 6, Low End.
            // The two picks never coincide: that would need 6 * i + 3 to be a multiple of 16, and
            // it is odd.
            const auto picked = categories[i % categories.size()] + ", " + categories[(i * 7 + 3) % categories.size()];
            file.replaceWithText (text.replace ("CATEGORIES", picked));
        }
    };

    // These roots lie under the folders that runInScratchHome puts in TARSIK_COMMON_APPDATA and
    // TARSIK_APPDATA.
    write (common.getChildFile ("Tarsik/Zorv/Presets"), "Factory");
    write (user.getChildFile ("Tarsik/Zorv/Presets"), "User");
}

// Member order matters: the browser is built from the processor's preset manager, so it comes
// after the processor and is destroyed before it. The theme comes first and goes last, once the
// destructor's body has withdrawn it as the default look and feel.
struct Library
{
    Library()
    {
        tovi::compat::setDefaultLookAndFeel (&theme);
        browser.setBounds (0, 0, 600, 562);
    }

    ~Library() { tovi::compat::setDefaultLookAndFeel (nullptr); }

    tovi::ClassicTheme theme;
    DynamicEqAudioProcessor processor;
    tarsik::PresetBrowser browser { processor.getPresetManager() };
};

// Shared by the three benchmarks and held by pointer, so that it is created after JUCE is set up
// and released before JUCE shuts down, not during static destruction.
std::unique_ptr<Library> library;

void showBrowser (benchmark::State& state)
{
    auto& browser = library->browser;

    for (auto _ : state)
    {
        browser.setVisible (true);
        // Hiding makes the next pass a real change of visibility; its cost is part of the measured
        // time.
        browser.setVisible (false);
    }

    state.counters["presets"] = library->processor.getPresetManager().getNumPresets();
    state.counters["rows"] = (double) browser.getTable().getNumPresetRows();
    state.counters["badges"] = (double) browser.getBadges().size();
}

/** The rebuild plus the first picture of the panel. */
void showAndPaintBrowser (benchmark::State& state)
{
    auto& browser = library->browser;
    juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);

    for (auto _ : state)
    {
        browser.setVisible (true);
        juce::Graphics g (image);
        browser.paintEntireComponent (g, true);
        browser.setVisible (false);
    }
}

void rebuildAfterSaveWhileShown (benchmark::State& state)
{
    auto& browser = library->browser;
    // The first showing stays outside the timed loop, so that only the rebuilds are measured.
    browser.setVisible (true);

    for (auto _ : state)
        browser.presetSaved (library->processor.getPresetManager().getCurrentPreset());

    browser.setVisible (false);
}
} // namespace

BENCHMARK (showBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (showAndPaintBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildAfterSaveWhileShown)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return zorv::bench::runInScratchHome (argc, argv,
        [] (const juce::File& home)
        {
            // The files must exist before the Library is built, as its processor and browser are
            // to work on the full set of presets.
            writeLibrary (home.getChildFile ("common"), home.getChildFile (".config"));
            library = std::make_unique<Library>();
        },
        [] { library.reset(); });
}
