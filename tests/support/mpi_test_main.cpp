// Test entry for programs started by the MPI launcher: every worker runs every test, and only
// the master reports, so that a failure on any worker still fails the launcher's exit status.
#include <gtest/gtest.h>
#include <mpi.h>

#include "runtime/worker_identity.h"

int main(int argc, char** argv) {
    init_workers();
    ::testing::InitGoogleTest(&argc, argv);
    if (_my_rank != 0) {
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    const int failed = RUN_ALL_TESTS();
    MPI_Finalize();
    return failed;
}
