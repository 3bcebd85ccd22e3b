// The few POSIX names the shared tests use, as they stand on Windows (given to every test
// source of the Windows build). chmod is the C runtime's own: 0444 sets the read-only flag.
#pragma once
#include <sys/stat.h>

// No user on Windows may write every file the way root may on Linux.
inline int geteuid() { return 1; }
