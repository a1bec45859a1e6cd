// reportAssignment: the lines that show which worker reads which files.
#include <iostream>

#include "runtime/worker_identity.h"
#include "storage/dispatch.h"

namespace {
// Prints the file names assigned to each worker under a heading with its rank; both public forms
// pass their lists here as a pointer and a count, and ownership stays with the caller.
void report_lists(const std::vector<std::string>* lists, int num_lists) {
    for (int i = 0; i < num_lists; ++i) {
        std::cout << "====== Rank " << i << " ======" << std::endl;
        for (const std::string& name : lists[i]) std::cout << name << std::endl;
    }
}
}  // namespace

void reportAssignment(std::vector<std::string>* assignment, int num_slaves) { report_lists(assignment, num_slaves); }

void reportAssignment(std::vector<std::vector<std::string>>* assignment) {
    // The vector must hold at least _num_workers lists.
    report_lists(assignment->data(), _num_workers);
}
