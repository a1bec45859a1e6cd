// directories_ready: the master's directory check, its verdict broadcast.
#pragma once

#include "runtime/worker_params.h"

// The master checks the round's directories and every worker learns its verdict before any other
// step, so that a refusal makes all of them leave; a master refused by the run marker refuses
// without checking. True when the round may run.
bool directories_ready(const WorkerParams& params);
