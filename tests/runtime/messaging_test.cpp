// Runs under the MPI launcher with 1 to 4 workers; every worker checks what it received.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/all_to_all.h"
#include "runtime/collectives.h"
#include "runtime/reductions.h"
#include "runtime/rooted_collectives.h"

namespace {
int workers() { return _num_workers; }
int me() { return _my_rank; }

// What worker `from` sends to worker `to` in the exchange tests: from + 1 messages, or none
// when from + to is divisible by 3, so that empty slots travel too.
std::vector<msgpair<int, triplet>> messages(int from, int to) {
    std::vector<msgpair<int, triplet>> out;
    // With 3 workers, worker 1 sends nothing to worker 2, while worker 2 sends worker 0 three
    // messages with keys 0, 1 and 2.
    if ((from + to) % 3 == 0) return out;
    for (int k = 0; k <= from; ++k) out.push_back({to * 100 + k, {from, to, k}});
    return out;
}

// Reads an id followed by a triplet, the same sequence in which a hash_map<int, triplet> entry
// travels, so a sent map can be received as a vector of these.
struct IdAndTriplet {
    int id;
    triplet trip;
};
obinstream& operator>>(obinstream& m, IdAndTriplet& r) { return m >> r.id >> r.trip; }

// Default construction and destruction move the shared count, so objects made by the receiving
// side and objects deleted after sending both show up in alive. The stream operators carry value
// alone.
struct Counted {
    static int alive;
    int value = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;
ibinstream& operator<<(ibinstream& m, const Counted& c) { return m << c.value; }
obinstream& operator>>(obinstream& m, Counted& c) { return m >> c.value; }
}  // namespace

TEST(AllToAll, EachSlotIsReplacedByWhatItsWorkerSentAndTheOwnSlotStays) {
    std::vector<std::vector<msgpair<int, triplet>>> slots(workers());
    for (int p = 0; p < workers(); ++p) slots[p] = messages(me(), p);
    // The key -1 cannot come from messages(), whose keys start at 0, so finding it afterwards
    // proves that the own slot was not touched.
    slots[me()] = {{-1, {-1, -1, -1}}};
    init_timers();
    all_to_all(slots);
    EXPECT_GE(get_timer(TIMER_COMM), 0.0);
    for (int p = 0; p < workers(); ++p) {
        if (p == me()) {
            ASSERT_EQ(slots[p].size(), 1u);
            EXPECT_EQ(slots[p][0].key, -1);
            continue;
        }
        // The arguments are swapped against the filling loop: slot p went out as messages(me, p)
        // and must come back as messages(p, me). An empty message list must also empty the slot.
        const auto expected = messages(p, me());
        ASSERT_EQ(slots[p].size(), expected.size()) << "from worker " << p;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(slots[p][k].key, expected[k].key);
            EXPECT_EQ(slots[p][k].msg.v1, p);
            EXPECT_EQ(slots[p][k].msg.v3, static_cast<int>(k));
        }
    }
}

// The maps in sent are read and the vectors in received are filled, so both can be checked after
// one exchange. The expected sizes differ by side: this worker sent me() + 2 entries to each
// worker and gets p + 2 from worker p.
TEST(AllToAll, TwoVectorFormKeepsTheSentMaps) {
    std::vector<hash_map<int, triplet>> sent(workers());
    for (int p = 0; p < workers(); ++p)
        for (int k = 0; k < me() + 2; ++k) sent[p][me() * 1000 + k] = {me() * 1000 + k, p, me()};
    std::vector<std::vector<IdAndTriplet>> received(workers());
    received[me()] = {{42, {0, 0, 0}}};
    all_to_all(sent, received);
    for (int p = 0; p < workers(); ++p) {
        EXPECT_EQ(sent[p].size(), static_cast<std::size_t>(me() + 2));
        if (p == me()) {
            ASSERT_EQ(received[p].size(), 1u);
            EXPECT_EQ(received[p][0].id, 42);
            continue;
        }
        ASSERT_EQ(received[p].size(), static_cast<std::size_t>(p + 2));
        for (const auto& r : received[p]) {
            // k stays below 1000, so the division recovers the sender from the id. The order of
            // the entries is not checked, since it follows the map's buckets.
            EXPECT_EQ(r.id / 1000, p);
            EXPECT_EQ(r.trip.v1, r.id);
            EXPECT_EQ(r.trip.v2, me());
            EXPECT_EQ(r.trip.v3, p);
        }
    }
}

TEST(AllToAll, PointerSlotsReceiveOnlyNewObjects) {
    std::vector<Counted> mine(workers());
    std::vector<std::vector<Counted*>> slots(workers());
    for (int p = 0; p < workers(); ++p) {
        // The value encodes sender and receiver: worker 2 sends 21 to worker 1, which expects p *
        // 10 + me() = 21.
        mine[p].value = me() * 10 + p;
        slots[p] = {&mine[p]};
    }
    all_to_all(slots);
    for (int p = 0; p < workers(); ++p) {
        ASSERT_EQ(slots[p].size(), 1u);
        if (p == me()) {
            EXPECT_EQ(slots[p][0], &mine[p]);
            continue;
        }
        EXPECT_NE(slots[p][0], &mine[p]);
        EXPECT_EQ(slots[p][0]->value, p * 10 + me());
        // Objects made by the exchange belong to the caller. The own slot still points into mine,
        // whose vector destroys that element, so it must not be deleted here.
        delete slots[p][0];
    }
}

TEST(AllToAll, OwnedSlotsAreDeletedOnceSentAndRefilledWithNewObjects) {
    // A baseline keeps the later count independent of objects that were alive before this point.
    const int before = Counted::alive;
    std::vector<std::vector<Counted*>> slots(workers());
    for (int p = 0; p < workers(); ++p)
        for (int k = 0; k <= p; ++k) {
            slots[p].push_back(new Counted);
            slots[p].back()->value = me() * 100 + k;
        }
    // Ownership passes to the exchange for the slots it sends; the two callables write and read
    // one slot each. The own slot keeps its original objects.
    all_to_all_owned(
        slots, [](ibinstream& m, const std::vector<Counted*>& slot) { m << slot; },
        [](obinstream& m, std::vector<Counted*>& slot) { m >> slot; });
    int held = 0;
    for (int p = 0; p < workers(); ++p) {
        // Worker p sent me its slot for me: me + 1 objects.
        const std::size_t expected = p == me() ? static_cast<std::size_t>(p + 1) : static_cast<std::size_t>(me() + 1);
        ASSERT_EQ(slots[p].size(), expected) << "slot " << p;
        for (std::size_t k = 0; k < expected; ++k)
            EXPECT_EQ(slots[p][k]->value, (p == me() ? me() : p) * 100 + static_cast<int>(k));
        // Worker 1 of 3 creates 1 + 2 + 3 = 6 objects and ends with three slots of 2; worker 0
        // also creates 6 but ends with three slots of 1, so a leak or a double deletion shifts its
        // count.
        held += static_cast<int>(expected);
    }
    // Only what is held now is alive: every sent object was deleted.
    EXPECT_EQ(Counted::alive - before, held);
    // By now the kept objects and the received ones are all owned here, so the own slot is freed
    // too.
    for (auto& slot : slots)
        for (Counted* c : slot) delete c;
}

// Strings of 1000 letters that tell sender, receiver and place apart.
std::vector<std::string> letters(int from, int to, std::size_t count) {
    // Neighbouring strings differ by one letter and the pattern repeats after 26, so data shifted
    // by one string or taken from a neighbouring sender does not match.
    std::vector<std::string> out;
    for (std::size_t k = 0; k < count; ++k)
        out.emplace_back(1000, static_cast<char>('a' + (from * 7 + to * 3 + k) % 26));
    return out;
}

TEST(AllToAll, StreamsLargerThanTheHeapKeepsTravelWhole) {
    // Below, across and far past the size from which streams live in mapped memory: each is
    // written string by string, so that it grows there and carries its bytes along.
    for (const std::size_t count : {kMappedStreamBytes / 1000 - 2, kMappedStreamBytes / 1000 + 2, std::size_t{5000}}) {
        std::vector<std::vector<std::string>> slots(workers());
        for (int p = 0; p < workers(); ++p) slots[p] = letters(me(), p, count);
        all_to_all(slots);
        // The own slot needs no exception: it was filled with letters(me, me), which is what this
        // expects when p is me().
        for (int p = 0; p < workers(); ++p) ASSERT_EQ(slots[p], letters(p, me(), count)) << count << " from " << p;
        std::vector<std::string> shared = me() == 0 ? letters(0, 0, count) : std::vector<std::string>{};
        broadcast_from_master(shared);
        ASSERT_EQ(shared, letters(0, 0, count));
        // The result is empty on workers other than the master, so the loop below checks nothing
        // there.
        const std::vector<std::vector<std::string>> gathered = gather_at_master(letters(me(), 0, count));
        for (int p = 0; p < static_cast<int>(gathered.size()); ++p) ASSERT_EQ(gathered[p], letters(p, 0, count));
    }
}

// The two sides must make matching calls in the same order: the counts first, then the lists. With
// a single worker the loops over other workers do not run.
TEST(Collectives, GatherFillsOtherSlotsAndLeavesTheMastersOwn) {
    if (me() == 0) {
        std::vector<int> counts(workers(), 0);
        masterGather(counts);
        EXPECT_EQ(counts[0], 0);
        for (int i = 1; i < workers(); ++i) EXPECT_EQ(counts[i], i * i + 1);
        // The non-empty prefill shows that received vectors replace the old content. Slot 1 must
        // end empty and slot 3 must hold two strings "aaa", without "kept" in either.
        std::vector<std::vector<std::string>> lists(workers(), std::vector<std::string>{"kept"});
        masterGather(lists);
        EXPECT_EQ(lists[0], std::vector<std::string>{"kept"});
        for (int i = 1; i < workers(); ++i) EXPECT_EQ(lists[i], std::vector<std::string>(i - 1, std::string(i, 'a')));
    } else {
        int count = me() * me() + 1;
        slaveGather(count);
        // Worker 1 sends an empty vector: 8 bytes, and the master's slot ends empty.
        std::vector<std::string> list(me() - 1, std::string(me(), 'a'));
        slaveGather(list);
    }
}

TEST(Collectives, GatheredAndBroadcastMapsMergeIntoTheirTargets) {
    if (me() == 0) {
        std::vector<hash_map<int, int>> counts(workers());
        // Key 99 lies outside the worker numbers sent as keys, so it survives exactly when
        // decoding into a map adds to it instead of clearing it first.
        for (auto& c : counts) c[99] = 1;
        masterGather(counts);
        for (int i = 1; i < workers(); ++i) {
            EXPECT_EQ(counts[i].size(), 2u);
            EXPECT_EQ(*counts[i].find(99), 1);
            EXPECT_EQ(*counts[i].find(i), 10 * i);
        }
        hash_map<int, int> blk2slv;
        blk2slv[0] = 0;
        blk2slv[5] = workers() - 1;
        masterBcast(blk2slv);
    } else {
        hash_map<int, int> mine;
        mine[me()] = 10 * me();
        slaveGather(mine);
        hash_map<int, int> blk2slv;
        // Key 7 is unknown to the master and must stay, key 5 must be overwritten, and key 0 must
        // be added, which gives the three entries checked below.
        blk2slv[7] = 3;
        blk2slv[5] = -1;
        slaveBcast(blk2slv);
        EXPECT_EQ(blk2slv.size(), 3u);
        EXPECT_EQ(*blk2slv.find(7), 3);
        EXPECT_EQ(*blk2slv.find(5), workers() - 1);
        EXPECT_EQ(*blk2slv.find(0), 0);
    }
}

TEST(Collectives, ScatterSendsEachWorkerItsSlotAndBroadcastReplacesVectors) {
    // Each worker starts with four empty rows, and the received rows of different lengths, one of
    // them empty, must fill them exactly.
    std::vector<std::vector<double>> ysplit(4);
    std::vector<double> xsplit;
    if (me() == 0) {
        std::vector<std::vector<std::string>> lists(workers());
        for (int i = 0; i < workers(); ++i)
            for (int k = 0; k < i; ++k) lists[i].push_back("/in/part_" + std::to_string(i) + "_" + std::to_string(k));
        // The loop leaves the master's list empty, so it is given a mark that the scatter must not
        // disturb.
        lists[0] = {"master's own"};
        masterScatter(lists);
        EXPECT_EQ(lists[0], std::vector<std::string>{"master's own"});
        std::vector<int> offsets(workers());
        for (int i = 0; i < workers(); ++i) offsets[i] = 7 * i;
        masterScatter(offsets);
        xsplit = {1.5, 2.5};
        ysplit = {{1}, {}, {2, 3}, {4}};
        masterBcast(xsplit);
        masterBcast(ysplit);
    } else {
        // The old element must be gone afterwards: worker 1 expects exactly one path, the one
        // named 1_0.
        std::vector<std::string> list{"stale"};
        slaveScatter(list);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(me()));
        for (int k = 0; k < me(); ++k) EXPECT_EQ(list[k], "/in/part_" + std::to_string(me()) + "_" + std::to_string(k));
        int offset = -1;
        slaveScatter(offset);
        EXPECT_EQ(offset, 7 * me());
        // Longer than the two values sent, so leftover elements would show if the broadcast did
        // not shrink the vector.
        xsplit = {9, 9, 9, 9};
        slaveBcast(xsplit);
        slaveBcast(ysplit);
    }
    EXPECT_EQ(xsplit, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(ysplit, (std::vector<std::vector<double>>{{1}, {}, {2, 3}, {4}}));
}

TEST(Collectives, ChargeTheCommunicationSlotsWithoutResettingThem) {
    init_timers();
    start_timer(TIMER_COMM);
    usleep(2000);
    stop_timer(TIMER_COMM);
    // The time charged by hand must still be in the slot after the broadcast, which is what tells
    // adding from resetting.
    const double before = get_timer(TIMER_COMM);
    // Large enough for the encoding to take measurable time on every worker.
    std::vector<double> values(me() == 0 ? 4000000 : 0, 1.0);
    if (me() == 0)
        masterBcast(values);
    else
        slaveBcast(values);
    EXPECT_EQ(values.size(), 4000000u);
    EXPECT_GT(get_timer(TIMER_COMM), before);
    EXPECT_GT(get_timer(TIMER_SERIALIZE), 0.0);
    // Serialization and transfer are charged inside the communication time, so that slot must hold
    // at least their sum on top of what it held before. The microsecond allows for rounding.
    EXPECT_GE(get_timer(TIMER_COMM), get_timer(TIMER_SERIALIZE) + get_timer(TIMER_TRANSFER) - 1e-6 + before);
    EXPECT_EQ(get_timer(TIMER_PHASE), 0.0);
}

// Here master and workers make the same call and the root takes part as well: gathered[0] is the
// master's own string, whereas masterGather leaves slot 0 alone.
TEST(RootedCollectives, EveryWorkerCallsTheSameStepAndGetsItsShare) {
    const std::vector<std::string> gathered = gather_at_master(std::string(me() + 1, 'g'));
    if (me() == 0) {
        ASSERT_EQ(gathered.size(), static_cast<std::size_t>(workers()));
        for (int i = 0; i < workers(); ++i) EXPECT_EQ(gathered[i], std::string(i + 1, 'g'));
    } else {
        EXPECT_TRUE(gathered.empty());
    }

    // Only the master's slots are read; the master takes its own slot 0.
    std::vector<std::vector<int>> slots(me() == 0 ? workers() : 1, std::vector<int>{-1});
    if (me() == 0)
        for (int i = 0; i < workers(); ++i) slots[i] = std::vector<int>(i + 1, i);
    // Worker 2 gets {2, 2, 2}, and the master gets {0} from its own slot. The -1 placeholder
    // passed by the others must not come back.
    EXPECT_EQ(scatter_from_master(slots), std::vector<int>(me() + 1, me()));

    std::vector<double> values = me() == 0 ? std::vector<double>{1.5, -2} : std::vector<double>{9, 9, 9};
    broadcast_from_master(values);
    EXPECT_EQ(values, (std::vector<double>{1.5, -2}));
}

TEST(Reductions, SumsAndOrsOverAllWorkers) {
    const int n = workers();
    EXPECT_EQ(all_sum(me() + 1), n * (n + 1) / 2);
    // 5000000000 does not fit in 32 bits, so a narrower sum anywhere on the way would give a wrong
    // total.
    EXPECT_EQ(all_sum_LL(5000000000LL), 5000000000LL * n);
    // Workers other than the master get 0 instead of the sum.
    EXPECT_EQ(master_sum_LL(me() + 1), me() == 0 ? n * (n + 1) / 2 : 0);
    // Each worker contributes one bit of its own: with 4 workers 2 | 4 | 8 | 16 = 30, which equals
    // (2 << 4) - 2.
    EXPECT_EQ(all_bor(static_cast<char>(2 << me())), static_cast<char>(((2 << n) - 2) & 0xFF));
}
