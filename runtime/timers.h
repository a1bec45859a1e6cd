// The five wall-clock timer slots.
#pragma once

// Five process-wide wall-clock slots, each a start instant and an accumulated total.
constexpr int TIMER_PHASE = 0;
constexpr int TIMER_SERIALIZE = 1;
constexpr int TIMER_TRANSFER = 2;
constexpr int TIMER_COMM = 3;
constexpr int TIMER_STEP = 4;
constexpr int kTimerCount = 5;

double get_current_time();
void init_timers();
void start_timer(int i);
// Adds the time since the slot's start instant; the start instant stays, so stopping twice counts twice.
void stop_timer(int i);
void reset_timer(int i);
double get_timer(int i);
