// The five wall-clock timer slots.
#include "runtime/timers.h"

#include <sys/time.h>

namespace {
// Measures wall-clock intervals in seconds: a start records an instant and a stop adds the time
// since then to the slot's total, so repeated pairs accumulate. Slot numbers must lie between 0
// and kTimerCount - 1.
double _timers[kTimerCount];
double _acc_time[kTimerCount];
}  // namespace

double get_current_time() {
    timeval t;
    gettimeofday(&t, nullptr);
    // For example, 12 seconds and 500000 microseconds give 12.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000000.0;
}

void init_timers() {
    for (double& total : _acc_time) total = 0;
}

void start_timer(int i) { _timers[i] = get_current_time(); }

void stop_timer(int i) { _acc_time[i] = (get_current_time() - _timers[i]) + _acc_time[i]; }

void reset_timer(int i) {
    _timers[i] = get_current_time();
    _acc_time[i] = 0;
}

double get_timer(int i) { return _acc_time[i]; }
