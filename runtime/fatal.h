// fatal_error: ending the job after one line on standard error.
#pragma once

// One line on standard error, then exit(-1): the job's only way of failing.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
