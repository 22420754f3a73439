#pragma once

// Three signals whose default action would end the program in the middle of a write:
// SIGXFSZ, sent when a file would grow past the user's file-size limit (`ulimit -f`),
// and SIGIO, which the kernel sends to the holder of a lease (the writer's check that
// nobody else has a file open) when another process opens that file meanwhile, and
// SIGPIPE, sent on a write to a pipe or socket whose reader has gone (a print command or
// a help viewer that ended early). All are ignored: the write past the limit then fails
// with EFBIG and is reported as a full disk is, a lease broken by another opener costs
// nothing, and a write to a closed pipe fails with EPIPE instead of ending the program. Each program calls this first
// thing; the writer calls it again before it takes a lease. A signal the process already
// handles or ignores is left as it is.
void keepWriteSignalsFromEndingProgram();
