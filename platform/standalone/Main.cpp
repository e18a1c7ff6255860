// The standalone host's executable: starts the application that the plug-in
// deliverables contain but never start.
#include "framework/standalone/TarsikStandaloneApp.h"

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return tarsik::createStandaloneApplication(); }

JUCE_MAIN_FUNCTION_DEFINITION
