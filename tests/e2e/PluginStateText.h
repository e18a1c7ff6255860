#pragma once

// What end-to-end tests share: the built deliverables loaded through the test host, and
// the plug-in's own state inside what a host saves.
#include "host/PluginHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace zorv::e2e
{
using zorv::host::Format;
using zorv::host::LoadedPlugin;

inline std::unique_ptr<LoadedPlugin> loadBuilt (Format format)
{
    juce::String error;
    auto plugin = zorv::host::load (format, zorv::host::deliverableInBuild (zorv::test::getBuildDir(), format), error);
    EXPECT_NE (plugin, nullptr) << zorv::host::toString (format) << ": " << error;
    return plugin;
}

/** The plug-in's own state inside what the host saved: the VST3 host keeps it base64
    coded in its own XML, the VST host inside its chunk, the AAX stand-in as it is. */
inline std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& saved)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
    {
        if (xml->hasTagName ("zorv"))
            return xml;

        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock inner;
            if (inner.fromBase64Encoding (component->getAllSubText()))
                return pluginState (inner);
        }
        return {};
    }

    const auto* bytes = static_cast<const char*> (saved.getData());
    for (size_t i = 1; i + 8 < saved.getSize(); ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (saved.getSize() - i)))
                if (xml->hasTagName ("zorv"))
                    return xml;
    return {};
}

/** The value of one parameter in the plug-in's state, as the text stored there. */
inline juce::String valueInState (const juce::MemoryBlock& saved, const juce::String& id)
{
    auto xml = pluginState (saved);
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getStringAttribute ("value");
    return {};
}

/** Chooses the program until `applied` holds: a program change just after a state restore
    (which a host may make when it loads the plug-in) is ignored for a second. */
inline void chooseProgram (LoadedPlugin& plugin, const juce::String& name, const std::function<bool()>& applied)
{
    const auto programs = plugin.getProgramNames();
    const auto index = programs.indexOf (name);
    ASSERT_GE (index, 0) << programs.joinIntoString (", ");

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    do
    {
        ASSERT_TRUE (plugin.setProgram (index));
        if (applied())
            return;
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < deadline);

    FAIL() << "the program \"" << name << "\" was not applied within 5 s";
}
} // namespace zorv::e2e
