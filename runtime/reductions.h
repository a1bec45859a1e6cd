// Reductions over all workers.
#pragma once

// Not called by the job; part of the worker runtime.
// Every worker must call the same reduction at the same point.
char all_bor(char flags);
int all_sum(int value);
long long all_sum_LL(long long value);
// The sum on the master, 0 on every other worker.
long long master_sum_LL(long long value);
