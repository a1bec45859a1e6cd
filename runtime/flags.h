// The flag byte that workers combine: its positions and the calls that set and test them.
#pragma once

#include "runtime/globals.h"

// Flag position b lives in bit b + 1 of the byte; bit 0 belongs to no position.
constexpr int FLAG_HAS_MSG = 0;
constexpr int FLAG_FORCE_TERMINATE = 1;
constexpr int FLAG_WAKE_ALL = 2;

// Of these the job uses only hasMsg (through setBit), in round 2, and nothing reads the bit it sets.
inline void clearBits() { global_bor_bitmap = 0; }

inline void setBit(int b) { global_bor_bitmap = static_cast<char>(global_bor_bitmap | (2 << b)); }

inline int getBit(int b, char flags) { return (static_cast<int>(flags) & (2 << b)) != 0 ? 1 : 0; }

inline void hasMsg() { setBit(FLAG_HAS_MSG); }
inline void forceTerminate() { setBit(FLAG_FORCE_TERMINATE); }
inline void wakeAll() { setBit(FLAG_WAKE_ALL); }

inline void set_ghost_threshold(int t) { global_ghost_threshold = t; }
