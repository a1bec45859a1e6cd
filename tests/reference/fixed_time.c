/* LD_PRELOAD shim for reference runs: time() returns $FIXED_TIME, so the job's sampling seed is known. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out) {
    const char* text = getenv("FIXED_TIME");
    time_t now = text ? (time_t)strtoll(text, NULL, 10) : 0;
    if (out) *out = now;
    return now;
}
