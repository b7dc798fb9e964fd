#pragma once

#include <cstddef>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// The system calls of the analyser's per-file path, made without the C library's wrappers.
// Those wrappers are cancellation points: once a process has a second thread (the tool's
// worker, the program's tag readers), each call switches the thread's cancellation type there
// and back with two atomic operations, a tenth of the analyser's own time per file. Nothing
// here cancels a thread, so nothing is lost.
namespace DirectCalls {

inline ssize_t pread(int fd, void *buffer, std::size_t length, off_t offset)
{
    return ::syscall(SYS_pread64, fd, buffer, length, offset);
}

inline int openat(int folder, const char *path, int flags)
{
    return int(::syscall(SYS_openat, folder, path, flags, 0));
}

inline int close(int fd)
{
    return int(::syscall(SYS_close, fd));
}

} // namespace DirectCalls
