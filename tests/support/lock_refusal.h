// A disk that refuses record locks, for the tests and the benchmarks: while one of these lives,
// every record-lock request of this process fails with ENOLCK, as an old or network file system
// answers it, so the program's way of working without locks can be checked on any disk.
//
// The refusal is made by fcntl itself: linking this library puts its fcntl in place of the C
// library's for the whole test program (or, through the end-to-end tests' preloaded shim, for a
// copy of the program), which passes every other request on unchanged. The program's own code
// knows nothing of it.
#pragma once

namespace merlanto::test {

class LockRefusal {
  public:
    LockRefusal();
    ~LockRefusal();
    LockRefusal(const LockRefusal&) = delete;
    LockRefusal& operator=(const LockRefusal&) = delete;
};

}  // namespace merlanto::test
