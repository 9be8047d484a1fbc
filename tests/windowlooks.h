#pragma once

#include <atomic>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// The looks at files that the window's thread makes under a folder, counted where Qt asks the
// system: through access() and statx(), which the definitions below take the place of in the
// test program that includes this (once: they are its own), each call then handed on to the
// system's.
namespace windowlooks {

// The folder watched, none when none is; the looks at paths that hold it since count was reset.
inline std::atomic<const char *> folder = nullptr;
inline std::atomic_int count = 0;
// The thread that starts the program, which runs its windows.
inline const pthread_t windowThread = pthread_self();

inline void note(const char *path)
{
    const char *watched = folder.load();
    if (watched && path && pthread_equal(pthread_self(), windowThread) && std::strstr(path, watched))
        ++count;
}

template <typename Function> Function systemCall(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace windowlooks

extern "C" int access(const char *path, int mode) noexcept
{
    static const auto call = windowlooks::systemCall<int (*)(const char *, int)>("access");
    windowlooks::note(path);
    return call(path, mode);
}

extern "C" int statx(int folder, const char *path, int flags, unsigned int mask, struct statx *info) noexcept
{
    static const auto call =
        windowlooks::systemCall<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    windowlooks::note(path);
    return call(folder, path, flags, mask, info);
}
