#include "storage/directories_ready.h"

#include "runtime/collectives.h"
#include "runtime/worker_identity.h"
#include "storage/cluster_access.h"

bool directories_ready(const WorkerParams& params) {
    int check = 0;
    if (_my_rank == 0) {
        check = dirCheck(params.input_path.c_str(), params.output_path.c_str(), true, params.overwrite_output);
        masterBcast(check);
    } else {
        slaveBcast(check);
    }
    return check == 0;
}
