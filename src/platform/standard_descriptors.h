#pragma once

// A program started with a standard descriptor closed (`brv … >&-`) would
// hand that number to the first file or socket it opens, and then write its
// output into it. Holding each closed one open on /dev/null first keeps
// every later descriptor off 0, 1 and 2.

namespace brv::platform {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed
// (read-only for 0, write-only for 1 and 2). Call it first thing in main,
// before anything opens a file or socket. Failures are ignored.
void hold_closed_standard_descriptors();

}  // namespace brv::platform
