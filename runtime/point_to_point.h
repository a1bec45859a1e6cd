// Blocking byte transfers and streams between two workers.
#pragma once

#include "runtime/binstream.h"

// Blocking byte transfers on MPI_COMM_WORLD, tag 0.
void sefrin_send(void* bytes, int size, int dst);
void sefrin_recv(void* bytes, int size, int src);

// One stream is two messages: its length as an unsigned 8-byte integer, then its bytes.
void send_ibinstream(ibinstream& m, int dst);
obinstream recv_obinstream(int src);
