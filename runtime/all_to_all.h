// all_to_all: the pairwise exchange of per-worker slots.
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

// One-vector form for slots of owned objects, in the same pairwise order: the objects of slot p
// are deleted as soon as they are encoded, before anything of worker p's arrives, so a worker
// never holds what it has sent beside what it receives. Slot p then holds the new objects that
// worker p sent; the own slot is untouched. A slot travels as encode(ibinstream&, slot) writes it
// and decode(obinstream&, slot) reads it back, for objects whose wire form depends on the move.
template <class T, class Encode, class Decode>
void all_to_all_owned(std::vector<std::vector<T*>>& slots, Encode encode, Decode decode) {
    start_timer(TIMER_COMM);
    const int n = _num_workers;
    const int me = _my_rank;
    auto send_slot = [&slots, &encode](int p) {
        ibinstream out;
        start_timer(TIMER_SERIALIZE);
        encode(out, static_cast<const std::vector<T*>&>(slots[p]));
        stop_timer(TIMER_SERIALIZE);
        for (T* object : slots[p]) delete object;
        std::vector<T*>().swap(slots[p]);
        start_timer(TIMER_TRANSFER);
        send_ibinstream(out, p);
        stop_timer(TIMER_TRANSFER);
    };
    auto receive_slot = [&decode](int p, std::vector<T*>& into) {
        start_timer(TIMER_TRANSFER);
        obinstream in = recv_obinstream(p);
        stop_timer(TIMER_TRANSFER);
        start_timer(TIMER_SERIALIZE);
        decode(in, into);
        stop_timer(TIMER_SERIALIZE);
    };
    for (int i = 0; i < n; ++i) {
        const int p = (i + n - me) % n;
        if (p == me) continue;
        if (me < p) {
            send_slot(p);
            receive_slot(p, slots[p]);
        } else {
            std::vector<T*> incoming;
            receive_slot(p, incoming);
            send_slot(p);
            slots[p] = std::move(incoming);
        }
    }
    stop_timer(TIMER_COMM);
}
