// The small records that travel between workers.
#pragma once

// Small value records that travel between workers; their wire form is their fields in order.
struct triplet {
    int v1;
    int v2;
    int v3;
};

template <class K, class V>
struct msgpair {
    K key;
    V msg;
};

struct intpair {
    int v1;
    int v2;
};

// Not sent by the job; part of the wire encoding.
struct inttriplet {
    int v1;
    int v2;
    int v3;
};

// A vertex id and a worker number. Not sent by the job; part of the wire encoding.
struct vwpair {
    int vid;
    int wid;
};
