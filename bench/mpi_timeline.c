// A preloaded shim over the MPI profiling interface that logs every MPI call of each worker.
//
// Each worker writes DIR/worker_<rank>.log, DIR being the environment variable MPI_TIMELINE_DIR:
// a header line "# mpi_timeline worker R of N host H pid P", then one line per call,
//   NAME ENTRY DURATION COUNT BYTES PEER
// ENTRY in seconds of CLOCK_MONOTONIC (one clock for every process of a host), DURATION in
// seconds, COUNT and BYTES the elements and bytes of this worker's own part of the call (what it
// sends; for a scatter and a receive what it gets), PEER the partner of a point-to-point call or
// the root of a rooted collective, -1 otherwise. The job itself is untouched: built with
// mpicc.mpich, the shim is loaded into the workers only, e.g.
//   mpiexec.mpich -genv LD_PRELOAD build/bench/mpi_timeline.so -genv MPI_TIMELINE_DIR DIR -n 4 JOB
// bench/timeline_report.py turns the logs of one run into a table per step and worker.
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// Large enough that a whole run's lines are written at the end, not while the job is timed.
enum { kLogBufferBytes = 1 << 22 };

static FILE* timeline;  // this worker's log, open from Init to Finalize
static char timeline_path[4096];
static char timeline_buffer[kLogBufferBytes];

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static long long bytes_of(long long count, MPI_Datatype type) {
    int size = 0;
    if (type == MPI_DATATYPE_NULL || PMPI_Type_size(type, &size) != MPI_SUCCESS) return 0;
    return count * size;
}

static void record(const char* name, double entry, long long count, MPI_Datatype type, int peer) {
    const double duration = now() - entry;
    if (timeline)
        fprintf(timeline, "%s %.9f %.9f %lld %lld %d\n", name, entry, duration, count, bytes_of(count, type), peer);
}

static long long sum_of(const int* counts, MPI_Comm comm) {
    int size = 0;
    PMPI_Comm_size(comm, &size);
    long long sum = 0;
    for (int i = 0; i < size; ++i) sum += counts[i];
    return sum;
}

static int size_of(MPI_Comm comm) {
    int size = 0;
    PMPI_Comm_size(comm, &size);
    return size;
}

// A run without its log would be a measurement lost: the job stops instead. The workers agree
// first whether any of them lacks its log; then each that does prints why, and all end with
// status 1 after finalizing, so that no abort cuts the launcher short before every line is out.
static void open_timeline(void) {
    int rank = 0, size = 0;
    PMPI_Comm_rank(MPI_COMM_WORLD, &rank);
    PMPI_Comm_size(MPI_COMM_WORLD, &size);
    char problem[sizeof timeline_path + 128] = "";
    int fd = -1;
    const char* dir = getenv("MPI_TIMELINE_DIR");
    const int length = dir ? snprintf(timeline_path, sizeof timeline_path, "%s/worker_%d.log", dir, rank) : 0;
    if (!dir || !*dir) {
        snprintf(problem, sizeof problem, "MPI_TIMELINE_DIR names no directory for the logs");
    } else if (length < 0 || (size_t)length >= sizeof timeline_path) {
        snprintf(problem, sizeof problem, "MPI_TIMELINE_DIR is too long");
    } else {
        // A log left by another run would mix two runs: every run needs a directory of its own.
        fd = open(timeline_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            snprintf(problem, sizeof problem, "cannot create %s: %s (give each run an empty directory)", timeline_path,
                     strerror(errno));
        } else {
            timeline = fdopen(fd, "w");
            if (!timeline) snprintf(problem, sizeof problem, "cannot open the log");
        }
    }
    int refused = problem[0] != '\0', any_refused = 0;
    PMPI_Allreduce(&refused, &any_refused, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (any_refused) {
        if (refused) fprintf(stderr, "mpi_timeline: %s\n", problem);
        // A log this worker made for the refused run goes again.
        if (timeline) {
            fclose(timeline);
        } else if (fd >= 0) {
            close(fd);
        }
        if (fd >= 0) unlink(timeline_path);
        timeline = NULL;
        PMPI_Finalize();
        exit(1);
    }
    setvbuf(timeline, timeline_buffer, _IOFBF, sizeof timeline_buffer);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    fprintf(timeline, "# mpi_timeline worker %d of %d host %s pid %ld\n", rank, size, host, (long)getpid());
}

int MPI_Init(int* argc, char*** argv) {
    const double entry = now();
    const int result = PMPI_Init(argc, argv);
    open_timeline();
    record("Init", entry, 0, MPI_DATATYPE_NULL, -1);
    return result;
}

int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
    const double entry = now();
    const int result = PMPI_Init_thread(argc, argv, required, provided);
    open_timeline();
    record("Init_thread", entry, 0, MPI_DATATYPE_NULL, -1);
    return result;
}

int MPI_Finalize(void) {
    const double entry = now();
    const int result = PMPI_Finalize();
    record("Finalize", entry, 0, MPI_DATATYPE_NULL, -1);
    if (timeline && fclose(timeline) != 0) fprintf(stderr, "mpi_timeline: cannot write %s\n", timeline_path);
    timeline = NULL;
    return result;
}

int MPI_Abort(MPI_Comm comm, int code) {
    record("Abort", now(), 0, MPI_DATATYPE_NULL, -1);
    if (timeline) fflush(timeline);
    return PMPI_Abort(comm, code);
}

// One logged call: NAME's parameters, the arguments passed on, then its count, type and peer.
// clang-format off
#define LOGGED(name, params, args, count, type, peer) \
    int MPI_##name params {                           \
        const double entry = now();                   \
        const int result = PMPI_##name args;          \
        record(#name, entry, (count), (type), (peer)); \
        return result;                                \
    }

LOGGED(Comm_rank, (MPI_Comm comm, int* rank), (comm, rank), 0, MPI_DATATYPE_NULL, -1)
LOGGED(Comm_size, (MPI_Comm comm, int* size), (comm, size), 0, MPI_DATATYPE_NULL, -1)

LOGGED(Send, (const void* buf, int count, MPI_Datatype type, int dest, int tag, MPI_Comm comm),
       (buf, count, type, dest, tag, comm), count, type, dest)
LOGGED(Recv, (void* buf, int count, MPI_Datatype type, int source, int tag, MPI_Comm comm, MPI_Status* status),
       (buf, count, type, source, tag, comm, status), count, type, source)
LOGGED(Isend, (const void* buf, int count, MPI_Datatype type, int dest, int tag, MPI_Comm comm, MPI_Request* request),
       (buf, count, type, dest, tag, comm, request), count, type, dest)
LOGGED(Irecv, (void* buf, int count, MPI_Datatype type, int source, int tag, MPI_Comm comm, MPI_Request* request),
       (buf, count, type, source, tag, comm, request), count, type, source)
LOGGED(Sendrecv,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, int dest, int sendtag, void* recvbuf, int recvcount,
        MPI_Datatype recvtype, int source, int recvtag, MPI_Comm comm, MPI_Status* status),
       (sendbuf, sendcount, sendtype, dest, sendtag, recvbuf, recvcount, recvtype, source, recvtag, comm, status),
       sendcount, sendtype, dest)
LOGGED(Wait, (MPI_Request* request, MPI_Status* status), (request, status), 0, MPI_DATATYPE_NULL, -1)
LOGGED(Waitall, (int n, MPI_Request* requests, MPI_Status* statuses), (n, requests, statuses), n, MPI_DATATYPE_NULL,
       -1)

LOGGED(Barrier, (MPI_Comm comm), (comm), 0, MPI_DATATYPE_NULL, -1)
LOGGED(Bcast, (void* buf, int count, MPI_Datatype type, int root, MPI_Comm comm), (buf, count, type, root, comm),
       count, type, root)
LOGGED(Gather,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, int recvcount, MPI_Datatype recvtype,
        int root, MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcount, recvtype, root, comm), sendcount, sendtype, root)
LOGGED(Gatherv,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, const int* recvcounts,
        const int* displs, MPI_Datatype recvtype, int root, MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcounts, displs, recvtype, root, comm), sendcount, sendtype, root)
LOGGED(Scatter,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, int recvcount, MPI_Datatype recvtype,
        int root, MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcount, recvtype, root, comm), recvcount, recvtype, root)
LOGGED(Scatterv,
       (const void* sendbuf, const int* sendcounts, const int* displs, MPI_Datatype sendtype, void* recvbuf,
        int recvcount, MPI_Datatype recvtype, int root, MPI_Comm comm),
       (sendbuf, sendcounts, displs, sendtype, recvbuf, recvcount, recvtype, root, comm), recvcount, recvtype, root)
LOGGED(Allgather,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, int recvcount, MPI_Datatype recvtype,
        MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcount, recvtype, comm), sendcount, sendtype, -1)
LOGGED(Allgatherv,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, const int* recvcounts,
        const int* displs, MPI_Datatype recvtype, MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcounts, displs, recvtype, comm), sendcount, sendtype, -1)
LOGGED(Alltoall,
       (const void* sendbuf, int sendcount, MPI_Datatype sendtype, void* recvbuf, int recvcount, MPI_Datatype recvtype,
        MPI_Comm comm),
       (sendbuf, sendcount, sendtype, recvbuf, recvcount, recvtype, comm), (long long)sendcount * size_of(comm),
       sendtype, -1)
LOGGED(Alltoallv,
       (const void* sendbuf, const int* sendcounts, const int* sdispls, MPI_Datatype sendtype, void* recvbuf,
        const int* recvcounts, const int* rdispls, MPI_Datatype recvtype, MPI_Comm comm),
       (sendbuf, sendcounts, sdispls, sendtype, recvbuf, recvcounts, rdispls, recvtype, comm),
       sum_of(sendcounts, comm), sendtype, -1)
LOGGED(Reduce,
       (const void* sendbuf, void* recvbuf, int count, MPI_Datatype type, MPI_Op op, int root, MPI_Comm comm),
       (sendbuf, recvbuf, count, type, op, root, comm), count, type, root)
LOGGED(Allreduce, (const void* sendbuf, void* recvbuf, int count, MPI_Datatype type, MPI_Op op, MPI_Comm comm),
       (sendbuf, recvbuf, count, type, op, comm), count, type, -1)
// clang-format on
