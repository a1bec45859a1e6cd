// The run marker that keeps a second run off a namespace in use.
#pragma once

// One run at a time uses a cluster namespace: its master holds the marker "/OL_STR_running",
// naming the host, process and start of the run, from before round 1's directory check until
// every worker is done.

// Master: takes the marker, taking over one whose holder was a process of this host that no
// longer exists (one line on standard error), or finds it held by another run (one line on
// standard error). Other workers do nothing: the verdict reaches them with round 1's directory
// check.
void take_run_marker();

// True on the master when another run holds the marker: the round must refuse.
bool run_marker_refused();

// Every worker: waits until all are done, then the holder removes the marker.
void release_run_marker();
