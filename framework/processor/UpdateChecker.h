#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarsik
{
/** Tells the update service once per instance which product, version, host, plug-in
    format and operating system are in use, on a thread of its own. The answer is read
    and ignored.

    The service address comes from the environment variable TARSIK_UPDATE_URL, else from
    the build setting TARSIK_UPDATE_SERVICE_ADDRESS, which is empty by default: with no
    address nothing is sent. Only https addresses are used, and plain http to the
    loopback host. */
class UpdateChecker
{
public:
    /** Starts the thread; `format` is the wrapper the instance was loaded as. */
    explicit UpdateChecker (juce::AudioProcessor::WrapperType format,
                            const juce::String& serviceAddress = getServiceAddress());

    /** Cancels a pending request and waits briefly for its thread. A thread still
        blocked inside the network layer then finishes on its own; the loaded module
        waits for it before it unloads. */
    ~UpdateChecker();

    juce::String createRequestBody() const;

    /** Cancels the pending request, making a blocked connect or read return. */
    void cancel();

    /** Whether the request thread has finished. */
    bool hasFinished() const;

    /** The configured service address (environment first, then the build setting). */
    static juce::String getServiceAddress();

    /** The request URL for a service address, or an empty URL when the address is not
        usable (not https, or plain http to a host other than the loopback host). */
    static juce::URL makeRequestUrl (const juce::String& serviceAddress);

    /** Where a redirect answer points, relative to `from`; empty when that address
        would not be used as a service address. */
    static juce::URL resolveRedirect (const juce::URL& from, const juce::String& location);

    static juce::String describeHost (const juce::String& hostDescription);
    static juce::String describeFormat (juce::AudioProcessor::WrapperType format);
    static juce::String describeOperatingSystem (juce::SystemStats::OperatingSystemType type);

    /** A hashed identifier of this device; read once per process. */
    static juce::String getDeviceId();

    static constexpr const char* path = "/api/check-for-updates";
    static constexpr int connectionTimeoutMs = 3000;
    static constexpr int maxRedirects = 5;

    /** How long the destructor waits for a cancelled request before handing it on. */
    static constexpr int cancelWaitMs = 100;

private:
    class Request;
    std::unique_ptr<Request> request;

    static bool isUsableAddress (const juce::String& address);
    static bool isRedirect (int status);

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
} // namespace tarsik
