#pragma once

#include <vector>

#include "runtime/codec.h"
#include "runtime/point_to_point.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

// Pairwise exchange: at step i worker me meets (i - me) mod n; in each pair the lower rank
// sends first, so a blocking send always finds its receive posted. Slot p of `to_send` goes to
// worker p, and what worker p sent replaces slot p of `received`; the own slot is untouched.
// T and T1 must share one wire form.
template <class T, class T1>
void all_to_all(std::vector<T>& to_send, std::vector<T1>& received) {
    start_timer(TIMER_COMM);
    const int n = _num_workers;
    const int me = _my_rank;
    for (int i = 0; i < n; ++i) {
        const int p = (i + n - me) % n;
        if (p == me) continue;
        if (me < p) {
            {
                start_timer(TIMER_SERIALIZE);
                ibinstream out;
                out << to_send[p];
                stop_timer(TIMER_SERIALIZE);
                start_timer(TIMER_TRANSFER);
                send_ibinstream(out, p);
                stop_timer(TIMER_TRANSFER);
            }  // the sent bytes are freed before the partner's arrive
            start_timer(TIMER_TRANSFER);
            obinstream in = recv_obinstream(p);
            stop_timer(TIMER_TRANSFER);
            start_timer(TIMER_SERIALIZE);
            in >> received[p];
            stop_timer(TIMER_SERIALIZE);
        } else {
            T1 incoming{};
            {
                start_timer(TIMER_TRANSFER);
                obinstream in = recv_obinstream(p);
                stop_timer(TIMER_TRANSFER);
                start_timer(TIMER_SERIALIZE);
                in >> incoming;
            }  // the received bytes are freed before this worker's are encoded
            ibinstream out;
            out << to_send[p];
            stop_timer(TIMER_SERIALIZE);
            start_timer(TIMER_TRANSFER);
            send_ibinstream(out, p);
            stop_timer(TIMER_TRANSFER);
            received[p] = std::move(incoming);
        }
    }
    stop_timer(TIMER_COMM);
}

// One-vector form: slot p is sent to worker p and replaced by what worker p sent.
template <class T>
void all_to_all(std::vector<T>& slots) {
    all_to_all(slots, slots);
}
