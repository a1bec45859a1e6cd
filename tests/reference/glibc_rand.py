"""Replica of the C library's srand()/rand() (the additive feedback generator of glibc's TYPE_3 state)."""

RAND_MAX = 2147483647


class GlibcRand:
    def __init__(self, seed):
        seed &= 0xFFFFFFFF
        if seed == 0:
            seed = 1
        word = seed - (1 << 32) if seed >= 1 << 31 else seed  # the seed is stored as a 32-bit int
        r = [word]
        for _ in range(1, 31):
            # 16807 * word mod (2^31 - 1) by Schrage's method, with C's truncating division
            hi = int(word / 127773)
            lo = word - hi * 127773
            word = 16807 * lo - 2836 * hi
            if word < 0:
                word += 2147483647
            r.append(word)
        r = [v & 0xFFFFFFFF for v in r]
        for i in range(31, 34):
            r.append(r[i - 31])
        self._state = r[-31:]  # the last 31 words: state[j] holds r[i-31+j]
        self._pos = 0
        for _ in range(310):
            self.rand()

    def rand(self):
        s = self._state
        p = self._pos
        # r[i] = r[i-31] + r[i-3]; with a ring of 31 words, r[i-31] is at p and r[i-3] at p+28
        value = (s[p] + s[(p + 28) % 31]) & 0xFFFFFFFF
        s[p] = value
        self._pos = (p + 1) % 31
        return value >> 1
