// all_to_all: the pairwise exchange of per-worker slots.
#pragma once

#include <memory>
#include <vector>

#include "runtime/codec.h"
#include "runtime/point_to_point.h"
#include "runtime/timers.h"
#include "runtime/worker_identity.h"

// Pairwise exchange: at step i worker me meets (i - me) mod n; in each pair the lower rank
// sends first, so a blocking send always finds its receive posted. Every slot is encoded before
// the first transfer and every received stream decoded after the last, so that no worker waits
// in a transfer while its partner encodes or decodes.
namespace all_to_all_detail {

// visit(p) for every other worker p, in the order of the steps.
template <class Visit>
void for_each_partner(Visit visit) {
    for (int i = 0; i < _num_workers; ++i) {
        const int p = (i + _num_workers - _my_rank) % _num_workers;
        if (p != _my_rank) visit(p);
    }
}

// Sends out[p] to every other worker p and receives what p sent, pair by pair; each sent stream
// is freed once sent, so that what arrives next takes its pages. The received streams by worker.
inline std::vector<std::unique_ptr<obinstream>> transfer(std::vector<std::unique_ptr<ibinstream>>& out) {
    std::vector<std::unique_ptr<obinstream>> in(out.size());
    start_timer(TIMER_TRANSFER);
    for_each_partner([&](int p) {
        if (_my_rank < p) {
            send_ibinstream(*out[p], p);
            out[p].reset();
            in[p] = std::make_unique<obinstream>(recv_obinstream(p));
        } else {
            in[p] = std::make_unique<obinstream>(recv_obinstream(p));
            send_ibinstream(*out[p], p);
            out[p].reset();
        }
    });
    stop_timer(TIMER_TRANSFER);
    return in;
}

// Encodes every other worker's slot with encode(ibinstream&, p), transfers the streams and
// decodes what each worker sent with decode(obinstream&, p).
template <class Encode, class Decode>
void exchange(Encode encode, Decode decode) {
    std::vector<std::unique_ptr<ibinstream>> out(static_cast<std::size_t>(_num_workers));
    start_timer(TIMER_SERIALIZE);
    for_each_partner([&](int p) {
        out[p] = std::make_unique<ibinstream>();
        encode(*out[p], p);
    });
    stop_timer(TIMER_SERIALIZE);
    std::vector<std::unique_ptr<obinstream>> in = transfer(out);
    start_timer(TIMER_SERIALIZE);
    for_each_partner([&](int p) {
        decode(*in[p], p);
        in[p].reset();
    });
    stop_timer(TIMER_SERIALIZE);
}

}  // namespace all_to_all_detail

// Slot p of `to_send` goes to worker p, and what worker p sent replaces slot p of `received`
// (merges into it, for a map, when p is the higher rank); the own slot is untouched. T and T1
// must share one wire form.
template <class T, class T1>
void all_to_all(std::vector<T>& to_send, std::vector<T1>& received) {
    start_timer(TIMER_COMM);
    all_to_all_detail::exchange([&](ibinstream& m, int p) { m << to_send[p]; },
                                [&](obinstream& m, int p) {
                                    if (_my_rank < p) {
                                        m >> received[p];
                                    } else {
                                        T1 incoming{};
                                        m >> incoming;
                                        received[p] = std::move(incoming);
                                    }
                                });
    stop_timer(TIMER_COMM);
}

// One-vector form: slot p is sent to worker p and replaced by what worker p sent.
template <class T>
void all_to_all(std::vector<T>& slots) {
    all_to_all(slots, slots);
}

// One-vector form for slots of owned objects: the objects of slot p are deleted as soon as they
// are encoded, before anything arrives, so a worker never holds what it has sent beside what it
// receives. Slot p then holds the new objects that worker p sent; the own slot is untouched. A
// slot travels as encode(ibinstream&, slot) writes it and decode(obinstream&, slot) reads it
// back, for objects whose wire form depends on the move.
template <class T, class Encode, class Decode>
void all_to_all_owned(std::vector<std::vector<T*>>& slots, Encode encode, Decode decode) {
    start_timer(TIMER_COMM);
    all_to_all_detail::exchange(
        [&](ibinstream& m, int p) {
            encode(m, static_cast<const std::vector<T*>&>(slots[p]));
            for (T* object : slots[p]) delete object;
            std::vector<T*>().swap(slots[p]);
        },
        [&](obinstream& m, int p) { decode(m, slots[p]); });
    stop_timer(TIMER_COMM);
}
