// The entries of the two rounds.
#pragma once

#include <string>

// Round 1: reads every file of in_dir and writes one part file per worker into out_dir.
// False when the master's directory check refused the round; nothing was loaded or written then.
bool vardun_app_STRRnd1(std::string in_dir, std::string out_dir);

// Round 2: reads "/OL_STR_parted" and writes "/OL_STR_rnd2", whatever its arguments. False when
// the master's directory check refused the round; nothing was loaded or written then.
bool vardun_app_STRRnd2(std::string, std::string);
