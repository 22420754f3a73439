#pragma once

// Two signals whose default action would end the program in the middle of a write:
// SIGXFSZ, sent when a file would grow past the user's file-size limit (`ulimit -f`),
// and SIGIO, which the kernel sends to the holder of a lease (the writer's check that
// nobody else has a file open) when another process opens that file meanwhile. Both are
// ignored: the write past the limit then fails with EFBIG and is reported as a full disk
// is, and a lease broken by another opener costs nothing. Each program calls this first
// thing; the writer calls it again before it takes a lease. A signal the process already
// handles or ignores is left as it is.
void keepWriteSignalsFromEndingProgram();
