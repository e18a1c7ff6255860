// A program that leaks on purpose, for checking that LeakSanitizer still reports leaks with the
// suite's run settings.
//   leak-fixture program             leaks a block it allocated itself
//   leak-fixture library LIB         leaks a block that the dlopen()ed LIB allocated
//   leak-fixture library-keeps LIB   LIB keeps its block in a thread_local until exit: no leak
// The leaks happen on a thread that has ended before the exit-time check, so that no stale copy
// of the pointer on a live stack can hide them.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace
{
char* volatile lastBlock = nullptr;

__attribute__ ((noinline)) void leakFromProgram()
{
    lastBlock = new char[4096];
    std::memset (lastBlock, 1, 4096);
    lastBlock = nullptr;
}

template <typename Function>
void onAThreadOfItsOwn (Function function)
{
    std::thread thread (function);
    thread.join();
}

int callLibrary (const char* path, const char* function, bool onItsOwnThread)
{
    void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        std::fprintf (stderr, "leak-fixture: cannot open %s: %s\n", path, dlerror());
        return 2;
    }

    auto* call = reinterpret_cast<void (*)()> (dlsym (library, function));

    if (call == nullptr)
    {
        std::fprintf (stderr, "leak-fixture: %s has no %s\n", path, function);
        return 2;
    }

    if (onItsOwnThread)
        onAThreadOfItsOwn (call);
    else
        call();

    // The library stays loaded, as a host keeps a plug-in, so that its frames can be symbolized.
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "program") == 0)
    {
        onAThreadOfItsOwn (leakFromProgram);
        return 0;
    }

    if (argc == 3 && std::strcmp (argv[1], "library") == 0)
        return callLibrary (argv[2], "zorvLeakFixtureLeak", true);

    if (argc == 3 && std::strcmp (argv[1], "library-keeps") == 0)
        return callLibrary (argv[2], "zorvLeakFixtureKeep", false);

    std::fprintf (stderr, "usage: leak-fixture program | library LIB | library-keeps LIB\n");
    return 2;
}
