// Test entry for programs started by the MPI launcher: every worker runs every test; the master
// reports as usual and the other workers report only their failures, so that a failure on any
// worker is seen and fails the launcher's exit status.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>

#include "runtime/worker_identity.h"

namespace {
class FailurePrinter : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::fprintf(stderr, "[worker %d] %s:%d: Failure\n%s\n", _my_rank,
                     result.file_name() ? result.file_name() : "?", result.line_number(), result.message());
    }
};
}  // namespace

int main(int argc, char** argv) {
    init_workers();
    ::testing::InitGoogleTest(&argc, argv);
    if (_my_rank != 0) {
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
        listeners.Append(new FailurePrinter);
    }
    const int failed = RUN_ALL_TESTS();
    MPI_Finalize();
    return failed;
}
