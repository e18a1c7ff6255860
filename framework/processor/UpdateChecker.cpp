#include "framework/processor/UpdateChecker.h"
#include "framework/processor/ProductInfo.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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
// this reads the same facts straight from the kernel's files. The files are taken as `cat`
// prints them, line end included, so that the identifier is the one JUCE gives.
juce::String readSystemFile (const char* path)
{
    return SystemFolders::getMachineFile (path).loadFileAsString();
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
    cpuLines.addLines (SystemFolders::getMachineFile ("/proc/cpuinfo").loadFileAsString());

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
/** The request thread and its stream. */
class UpdateChecker::Request : public juce::Thread,
                               private juce::WebInputStream::Listener
{
public:
    Request (juce::AudioProcessor::WrapperType wrapperFormat, const juce::URL& url)
        : juce::Thread ("Update Checker"), format (wrapperFormat), requestUrl (url)
    {
    }

    ~Request() override
    {
        waitForThreadToExit (-1);
        const juce::ScopedLock sl (streamLock);
        stream.reset();
    }

    juce::String createRequestBody() const;

    void cancel()
    {
        const juce::ScopedLock sl (streamLock);

        if (stream != nullptr)
            stream->cancel();
    }

private:
    void run() override;
    int send (const juce::URL& url, juce::String& location);

    bool postDataSendProgress (juce::WebInputStream&, int, int) override
    {
        return ! threadShouldExit();
    }

    void cancelStream()
    {
        const juce::ScopedLock sl (streamLock);
        stream.reset();
    }

    const juce::AudioProcessor::WrapperType format;
    const juce::URL requestUrl;
    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
};

namespace
{
/** Cancelled requests whose thread is still inside the network layer: they end by
    themselves, and the module waits for them as it exits or unloads, before the
    network layer's own statics (created after this list) are destroyed. */
template <typename RequestType>
class FinishingRequests
{
public:
    static FinishingRequests& get()
    {
        static FinishingRequests instance;
        return instance;
    }

    void adopt (std::unique_ptr<RequestType> request)
    {
        // Registered now, after the network layer set itself up, so that the wait runs
        // before its statics go.
        static const bool waitsAtExit = [] { return std::atexit ([] { get().finishAll(); }) == 0; }();
        juce::ignoreUnused (waitsAtExit);

        const juce::ScopedLock sl (lock);
        requests.erase (std::remove_if (requests.begin(), requests.end(),
                                        [] (const auto& r) { return ! r->isThreadRunning(); }),
                        requests.end());
        requests.push_back (std::move (request));
    }

    ~FinishingRequests() { finishAll(); }

    void finishAll()
    {
        const juce::ScopedLock sl (lock);
        requests.clear(); // each waits for its thread
    }

private:
    juce::CriticalSection lock;
    std::vector<std::unique_ptr<RequestType>> requests;
};
} // namespace

UpdateChecker::UpdateChecker (juce::AudioProcessor::WrapperType wrapperFormat, const juce::String& serviceAddress)
    : request (std::make_unique<Request> (wrapperFormat, makeRequestUrl (serviceAddress)))
{
    if (serviceAddress.isNotEmpty() && makeRequestUrl (serviceAddress).isEmpty())
        juce::Logger::writeToLog ("Update check: refused service address " + serviceAddress);

    // Created before the thread starts, so that the wait at unload outlives every request.
    FinishingRequests<Request>::get();
    request->startThread();
}

UpdateChecker::~UpdateChecker()
{
    // Asking the thread to exit before cancelling means a stream created after the
    // cancel is never connected.
    request->signalThreadShouldExit();
    request->cancel();

    // libcurl notices a cancel only when its current wait (up to about a second) ends.
    if (! request->waitForThreadToExit (cancelWaitMs))
        FinishingRequests<Request>::get().adopt (std::move (request));
}

juce::String UpdateChecker::createRequestBody() const
{
    return request->createRequestBody();
}

void UpdateChecker::cancel()
{
    request->cancel();
}

bool UpdateChecker::hasFinished() const
{
    return ! request->isThreadRunning();
}

juce::String UpdateChecker::getServiceAddress()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TARSIK_UPDATE_URL", {}).trim();
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (TARSIK_UPDATE_SERVICE_ADDRESS);
}

juce::URL UpdateChecker::makeRequestUrl (const juce::String& serviceAddress)
{
    const auto address = serviceAddress.trim().trimCharactersAtEnd ("/");

    if (address.containsAnyOf ("?#") || ! isUsableAddress (address))
        return {};

    return juce::URL (address + path);
}

bool UpdateChecker::isUsableAddress (const juce::String& address)
{
    if (! address.contains ("://") || address.containsAnyOf (" \t\r\n@\\"))
        return false;

    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                                  .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                     : authority.upToFirstOccurrenceOf (":", false, false);

    if (host.isEmpty())
        return false;

    return scheme == "https" || (scheme == "http" && isLoopbackHost (host.toLowerCase()));
}

juce::URL UpdateChecker::resolveRedirect (const juce::URL& from, const juce::String& location)
{
    auto target = location.trim();

    if (target.startsWithChar ('/') && ! target.startsWith ("//"))
    {
        const auto address = from.toString (false);
        const auto schemeEnd = address.indexOf ("://") + 3;
        const auto pathStart = address.indexOfChar (schemeEnd, '/');
        target = (pathStart < 0 ? address : address.substring (0, pathStart)) + target;
    }

    return isUsableAddress (target) ? juce::URL (target) : juce::URL();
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
    // Read once per machine root (once per process outside tests).
    static juce::SpinLock lock;
    static juce::File root;
    static juce::String id;

    const auto currentRoot = SystemFolders::getMachineRoot();
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (id.isNotEmpty() && root == currentRoot)
            return id;
    }

    const auto computed = computeDeviceId();
    const juce::SpinLock::ScopedLockType sl (lock);
    root = currentRoot;
    id = computed;
    return id;
}

juce::String UpdateChecker::Request::createRequestBody() const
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
void UpdateChecker::Request::run()
{
    if (requestUrl.isEmpty())
        return;

    const auto body = createRequestBody();
    const juce::MemoryBlock postData (body.toRawUTF8(), body.getNumBytesAsUTF8());

    // Redirects are followed here rather than by the stream: libcurl cannot resend an
    // upload that JUCE streams to it, and each target gets the same address checks.
    auto target = requestUrl;

    for (int redirects = 0; ! threadShouldExit(); ++redirects)
    {
        juce::String location;
        const auto status = send (target.withPOSTData (postData), location);

        if (! isRedirect (status) || redirects == maxRedirects)
            break;

        target = resolveRedirect (target, location);
        if (target.isEmpty())
            break;
    }
}

bool UpdateChecker::isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int UpdateChecker::Request::send (const juce::URL& url, juce::String& location)
{
    {
        const juce::ScopedLock sl (streamLock);

        stream = std::make_unique<juce::WebInputStream> (url, false);
        stream->withCustomRequestCommand ("POST")
               .withExtraHeaders ("Content-Type: application/json\r\nAccept: application/json\r\n")
               .withConnectionTimeout (connectionTimeoutMs)
               .withNumRedirectsToFollow (0);
    }

    juce::WebInputStream* pending = nullptr;
    {
        const juce::ScopedLock sl (streamLock);
        if (! threadShouldExit())
            pending = stream.get();
    }

    // Connect and read outside the lock so that cancel can reach them; the stream is
    // deleted only by this thread, below, or after it has ended.
    int status = 0;

    if (pending != nullptr && pending->connect (this) && ! threadShouldExit())
    {
        status = pending->getStatusCode();

        if (status == 200)
        {
            // The answer is read and dropped, a piece at a time.
            char buffer[1024];
            while (! threadShouldExit() && ! pending->isExhausted() && pending->read (buffer, (int) sizeof (buffer)) > 0)
            {}
        }
        else if (isRedirect (status))
        {
            location = pending->getResponseHeaders()["Location"];
        }
    }

    cancelStream();
    return status;
}

} // namespace tarsik
