// directories_ready: the master's directory check, its verdict broadcast.
#include "storage/directories_ready.h"

#include "runtime/collectives.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"
#include "storage/run_marker.h"

bool directories_ready(const WorkerParams& params) {
    int check = 0;
    if (_my_rank == 0) {
        // A run refused by another run's marker touches nothing, not even the directories.
        check = run_marker_refused()
                    ? -1
                    : dirCheck(params.input_path.c_str(), params.output_path.c_str(), true, params.overwrite_output);
        masterBcast(check);
    } else {
        slaveBcast(check);
    }
    return check == 0;
}
