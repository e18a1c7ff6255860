// A loadable library for the leak fixture. Its blocks pass through a thread_local, which a
// dlopen()ed library reaches through __tls_get_addr, as the plug-in modules' thread_locals are.
#include <cstring>

namespace
{
thread_local char* volatile block = nullptr;

__attribute__ ((noinline)) char* allocateInLibrary()
{
    auto* bytes = new char[4096];
    std::memset (bytes, 2, 4096);
    return bytes;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) void zorvLeakFixtureLeak()
{
    block = allocateInLibrary();
    block = nullptr;
}

extern "C" __attribute__ ((visibility ("default"))) void zorvLeakFixtureKeep()
{
    block = allocateInLibrary();
}
