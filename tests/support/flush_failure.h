// A disk whose flush fails, for the tests: while one of these lives, the fdatasync calls of this
// process fail with EIO and flush nothing, as a failing disk answers them, so the program's
// way of giving back a change the disk may not keep can be checked on any disk.
//
// As with LockRefusal, linking this library puts its fdatasync in place of the C library's for
// the whole test program, which otherwise passes every flush on unchanged.
#pragma once

namespace merlanto::test {

class FlushFailure {
  public:
    // The first `passing` flushes go through, as on a disk that fails half-way.
    explicit FlushFailure(int passing = 0);
    ~FlushFailure();
    FlushFailure(const FlushFailure&) = delete;
    FlushFailure& operator=(const FlushFailure&) = delete;

    // How many flushes failed while this one lived.
    int failedFlushes() const;

  private:
    int before_;
};

}  // namespace merlanto::test
