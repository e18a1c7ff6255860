/*
 * Runs an HTTP server on one background thread, which takes loopback connections in turn and
 * finishes with each before the next. A request is read to the end of its head, then by
 * Content-Length, and stored before an answer goes out. The answer is a redirect, the final JSON,
 * or silence with the socket kept open. Tests poll the stored requests and held sockets, which
 * they share with the server thread under one lock.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

namespace zorv::test
{
/** A small HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers
    200, answers with redirects first, or accepts and never answers. */
class StubHttpServer : private juce::Thread
{
public:
    enum class Mode
    {
        answer, // 200 with a small JSON body
        silent  // read the request, then never answer
    };

    struct Request
    {
        juce::String method, target, version;
        juce::StringArray headerLines;
        juce::String body;

        // Names match without regard to case and the first match wins; a missing header gives an
        // empty string, which getIntValue turns into 0.
        juce::String header (const juce::String& name) const
        {
            for (const auto& line : headerLines)
                if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
                    return line.fromFirstOccurrenceOf (":", false, false).trim();
            return {};
        }
    };

    /** The redirect answers that precede the final one: `count` answers with this status,
        each to `path` (the request's own path when empty) with "?hop=N". */
    struct Redirects
    {
        int count = 0;
        int status = 301;
        juce::String path;
    };

    explicit StubHttpServer (Mode serverMode = Mode::answer, int redirects = 0)
        : StubHttpServer (serverMode, Redirects { redirects })
    {
    }

    StubHttpServer (Mode serverMode, Redirects redirectAnswers)
        : juce::Thread ("Stub HTTP server"), mode (serverMode), redirects (std::move (redirectAnswers))
    {
        // Port 0 lets the system pick a free port, so parallel tests don't collide; getPort tells
        // which. If listening fails, the thread never starts and isRunning is false.
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~StubHttpServer() override
    {
        // The thread must be gone before the members it uses are destroyed. It waits for sockets
        // 50 ms at a time, so it soon sees the exit flag; held sockets close afterwards with their
        // vector.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    bool isRunning() const { return isThreadRunning(); }
    int getPort() const { return listener.getBoundPort(); }
    juce::String getAddress() const { return "http://127.0.0.1:" + juce::String (getPort()); }

    std::vector<Request> getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    /** Waits (bounded) until at least `count` requests have arrived. */
    bool waitForRequests (size_t count, int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (getRequests().size() >= count)
                return true;
            juce::Thread::sleep (10);
        }
        return getRequests().size() >= count;
    }

    /** Waits (bounded) until the client has closed every connection that a silent server
        holds open; false when one is still open at the end. */
    bool waitUntilHeldConnectionsClosed (int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (countOpenHeldConnections() > 0)
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (10);
        }
        return true;
    }

private:
    int countOpenHeldConnections() const
    {
        const juce::ScopedLock sl (lock);
        int open = 0;
        for (const auto& socket : held)
        {
            // A closed connection reads as ready with nothing to read (or as an error).
            char byte = 0;
            // A timeout of 0 only polls, so the lock is held briefly. Not ready (0) means open and
            // idle; ready with a byte to read means open, and that byte is consumed; anything else
            // counts as closed.
            const auto ready = socket->waitUntilReady (true, 0);
            if (ready == 0 || (ready > 0 && socket->read (&byte, 1, false) > 0))
                ++open;
        }
        return open;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr && ! threadShouldExit())
                serve (std::move (client));
        }
    }

    /** Reads whatever arrives within the deadline; false when the peer went away. */
    bool readSome (juce::StreamingSocket& socket, juce::MemoryBlock& into, juce::uint32 deadline)
    {
        // The deadline is an absolute time, so successive calls for one request share it. Running
        // out of time or a stopping server gives false too.
        while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
        {
            const auto ready = socket.waitUntilReady (true, 50);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;

            char buffer[4096];
            const auto got = socket.read (buffer, (int) sizeof (buffer), false);
            if (got <= 0)
                return false;
            into.append (buffer, (size_t) got);
            return true;
        }
        return false;
    }

    void serve (std::unique_ptr<juce::StreamingSocket> client)
    {
        // Five seconds for head and body together; a stalled client would otherwise block those
        // waiting behind it.
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        juce::MemoryBlock data;
        int headerEnd = -1;

        while (headerEnd < 0)
        {
            if (! readSome (*client, data, deadline))
                return;
            // All the data is searched again after each read, since the blank line may be split
            // between two reads.
            headerEnd = data.toString().indexOf ("\r\n\r\n");
        }

        Request request;
        juce::StringArray lines;
        lines.addTokens (data.toString().substring (0, headerEnd), "\r\n", {});
        lines.removeEmptyStrings();
        const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.version = requestLine[2];
        lines.remove (0);
        request.headerLines = lines;

        const auto bodyLength = request.header ("Content-Length").getIntValue();
        // Skips the four bytes of the blank line: with the head ending at 100 and a Content-Length
        // of 20, reading goes on until 124 bytes are in. The character index serves as a byte
        // offset, which holds for an ASCII head.
        const auto bodyStart = (size_t) headerEnd + 4;
        // A body cut short by the peer or the deadline is still recorded, as far as it came.
        while (data.getSize() < bodyStart + (size_t) bodyLength)
            if (! readSome (*client, data, deadline))
                break;

        if (data.getSize() > bodyStart)
            request.body = juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + bodyStart,
                                                   (int) (data.getSize() - bodyStart));

        {
            // Stored before the answer is written, so a test whose client has its answer finds the
            // request in getRequests.
            const juce::ScopedLock sl (lock);
            requests.push_back (request);
        }

        if (mode == Mode::silent)
        {
            const juce::ScopedLock sl (lock);
            held.push_back (std::move (client)); // closed when the server stops
            return;
        }

        // The hop count travels in the URL, so the server keeps no state per client. With a count
        // of 2, /a has no marker and reads as 0, is sent to ?hop=1, then to ?hop=2, where 2 < 2
        // fails and the JSON follows.
        const auto hop = request.target.fromFirstOccurrenceOf ("?hop=", false, false).getIntValue();
        juce::String answer;

        if (hop < redirects.count)
        {
            const auto path = redirects.path.isNotEmpty() ? redirects.path
                                                          : request.target.upToFirstOccurrenceOf ("?", false, false);

            // Headers in the order common servers send them (JUCE 7's curl stream drops
            // the first header line of an answer).
            answer << "HTTP/1.1 " << redirects.status << " " << reasonPhrase (redirects.status) << "\r\nServer: stub\r\n"
                   << "Location: " << getAddress() << path << "?hop=" << (hop + 1) << "\r\n"
                   << "Content-Length: 0\r\nConnection: close\r\n\r\n";
        }
        else
        {
            const juce::String body ("{\"latest\": \"1.6.0\"}");
            answer << "HTTP/1.1 200 OK\r\nServer: stub\r\nContent-Type: application/json\r\n"
                   << "Content-Length: " << body.getNumBytesAsUTF8() << "\r\nConnection: close\r\n\r\n"
                   << body;
        }

        // The socket is destroyed on return, which closes the connection as the answer's header
        // announced.
        client->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
    }

    static const char* reasonPhrase (int status)
    {
        switch (status)
        {
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 303: return "See Other";
            case 307: return "Temporary Redirect";
            case 308: return "Permanent Redirect";
            default:  return "Redirect";
        }
    }

    const Mode mode;
    const Redirects redirects;
    juce::StreamingSocket listener;
    // Guards requests and held; mode and redirects are const and need no lock.
    juce::CriticalSection lock;
    std::vector<Request> requests;
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;
};
} // namespace zorv::test
