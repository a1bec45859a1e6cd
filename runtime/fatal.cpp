// fatal_error: ending the job after one line on standard error.
#include "runtime/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fatal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
    std::exit(-1);
}
