#pragma once

// A program started with a standard descriptor closed (`brv … >&-`) would
// hand that number to the first file or socket it opens, and then write its
// output into it. Holding each closed one open on /dev/null first keeps
// every later descriptor off 0, 1 and 2.
//
// The holding must not turn a closed output into a quiet success, though:
// output that nobody can receive has failed. So a closed 1 or 2 is held
// open for reading only, and every write to it fails with EBADF, as it
// would have on the closed descriptor. Each writer (stdio, a plain write(2),
// a child process that inherits it) meets the failure at its first write and
// reports it as it reports any other failed write. A closed 0 is held for
// reading and reads as an empty input.

namespace brv::platform {

// Opens /dev/null read-only on each of the descriptors 0, 1 and 2 that is
// closed. Call it first thing in main, before anything opens a file or
// socket. Failures are ignored.
void hold_closed_standard_descriptors();

}  // namespace brv::platform
