#include "framework/processor/UpdateChecker.h"
#include "framework/processor/ProductInfo.h"

#ifndef TARSIK_UPDATE_SERVICE_ADDRESS
 #define TARSIK_UPDATE_SERVICE_ADDRESS ""
#endif

namespace tarsik
{
namespace
{
bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

#if JUCE_LINUX || JUCE_BSD
// JUCE's own Linux recipe starts `cat` and `lscpu` through PATH and waits for them;
// this reads the same facts straight from the kernel's files.
juce::String readSystemFile (const char* path)
{
    return juce::File (path).loadFileAsString().trim();
}

juce::String cpuInfoValue (const juce::StringArray& lines, const juce::String& key)
{
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim() == key)
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

juce::String computeDeviceId()
{
    auto data = readSystemFile ("/sys/class/dmi/id/board_serial");

    if (data.isEmpty())
        data = readSystemFile ("/sys/class/dmi/id/bios_date")
             + readSystemFile ("/sys/class/dmi/id/bios_release")
             + readSystemFile ("/sys/class/dmi/id/bios_vendor")
             + readSystemFile ("/sys/class/dmi/id/bios_version");

    juce::StringArray cpuLines;
    cpuLines.addLines (juce::File ("/proc/cpuinfo").loadFileAsString());

    data += cpuInfoValue (cpuLines, "cpu family")
          + cpuInfoValue (cpuLines, "model")
          + cpuInfoValue (cpuLines, "model name")
          + cpuInfoValue (cpuLines, "vendor_id");

    return juce::String ((juce::uint64) data.hashCode64());
}
#else
juce::String computeDeviceId()
{
    return juce::SystemStats::getUniqueDeviceID();
}
#endif
} // namespace

//==============================================================================
UpdateChecker::UpdateChecker (juce::AudioProcessor::WrapperType wrapperFormat, const juce::String& serviceAddress)
    : juce::Thread ("Update Checker"),
      format (wrapperFormat),
      requestUrl (makeRequestUrl (serviceAddress))
{
    if (serviceAddress.isNotEmpty() && requestUrl.isEmpty())
        juce::Logger::writeToLog ("Update check: refused service address " + serviceAddress);

    startThread();
}

UpdateChecker::~UpdateChecker()
{
    // Asking the thread to exit before cancelling means a stream created after the
    // cancel is never connected.
    signalThreadShouldExit();
    cancel();
    waitForThreadToExit (-1);

    const juce::ScopedLock sl (streamLock);
    stream.reset();
}

juce::String UpdateChecker::getServiceAddress()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TARSIK_UPDATE_URL", {}).trim();
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (TARSIK_UPDATE_SERVICE_ADDRESS);
}

juce::URL UpdateChecker::makeRequestUrl (const juce::String& serviceAddress)
{
    const auto address = serviceAddress.trim().trimCharactersAtEnd ("/");

    if (! address.contains ("://") || address.containsAnyOf (" \t\r\n?#@"))
        return {};

    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                     : authority.upToFirstOccurrenceOf (":", false, false);

    if (host.isEmpty())
        return {};

    if (scheme != "https" && ! (scheme == "http" && isLoopbackHost (host.toLowerCase())))
        return {};

    return juce::URL (address + path);
}

juce::String UpdateChecker::describeHost (const juce::String& hostDescription)
{
    for (const auto* name : { "Ableton Live", "Steinberg Cubase", "Steinberg Nuendo", "Steinberg Wavelab", "Cakewalk Sonar" })
        if (hostDescription.contains (name))
            return name;

    return hostDescription;
}

juce::String UpdateChecker::describeFormat (juce::AudioProcessor::WrapperType wrapperFormat)
{
    return juce::AudioProcessor::getWrapperTypeDescription (wrapperFormat);
}

juce::String UpdateChecker::describeOperatingSystem (juce::SystemStats::OperatingSystemType type)
{
    if ((type & juce::SystemStats::MacOSX) != 0)  return "MacOS";
    if ((type & juce::SystemStats::Windows) != 0) return "Windows";
    if ((type & juce::SystemStats::Linux) != 0)   return "Linux";
    return "Unknown";
}

juce::String UpdateChecker::getDeviceId()
{
    static const auto id = computeDeviceId();
    return id;
}

juce::String UpdateChecker::createRequestBody() const
{
    auto* object = new juce::DynamicObject();
    const juce::var body (object);

    object->setProperty ("plugin", ProductInfo::name);
    object->setProperty ("plugin_version", ProductInfo::version);
    object->setProperty ("host", describeHost (juce::PluginHostType().getHostDescription()));
    object->setProperty ("format", describeFormat (format));
    object->setProperty ("os", describeOperatingSystem (juce::SystemStats::getOperatingSystemType()));
    object->setProperty ("id", getDeviceId());

    return juce::JSON::toString (body);
}

//==============================================================================
void UpdateChecker::run()
{
    if (requestUrl.isEmpty())
        return;

    const auto body = createRequestBody();
    const auto url = requestUrl.withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    {
        const juce::ScopedLock sl (streamLock);

        stream = std::make_unique<juce::WebInputStream> (url, false);
        stream->withCustomRequestCommand ("POST")
               .withExtraHeaders ("Content-Type: application/json\r\nAccept: application/json\r\n")
               .withConnectionTimeout (connectionTimeoutMs)
               .withNumRedirectsToFollow (maxRedirects);
    }

    juce::WebInputStream* pending = nullptr;
    {
        const juce::ScopedLock sl (streamLock);
        if (! threadShouldExit())
            pending = stream.get();
    }

    // Connect and read outside the lock so that cancel can reach them; the stream is
    // deleted only by this thread, below, or after it has ended.
    if (pending != nullptr && pending->connect (this) && ! threadShouldExit() && pending->getStatusCode() == 200)
    {
        // The answer is read and dropped, a piece at a time.
        char buffer[1024];
        while (! threadShouldExit() && ! pending->isExhausted() && pending->read (buffer, (int) sizeof (buffer)) > 0)
        {}
    }

    cancelStream();
}

bool UpdateChecker::postDataSendProgress (juce::WebInputStream&, int, int)
{
    return ! threadShouldExit();
}

void UpdateChecker::cancel()
{
    const juce::ScopedLock sl (streamLock);

    if (stream != nullptr)
        stream->cancel();
}

void UpdateChecker::cancelStream()
{
    const juce::ScopedLock sl (streamLock);
    stream.reset();
}
} // namespace tarsik
