// A lock on a whole shop file held by another process, as another counter's write or a running
// import holds it: a plain open-file-description lock, taken before the constructor returns and
// kept until release() (or the end of the object), or until `limit` has passed, so that a
// program that never gives up waiting cannot hang a test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

#include "store/file_lock.h"

namespace merlanto::test {

class OtherProcessLock {
  public:
    OtherProcessLock(const std::filesystem::path& file, LockKind kind,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    ~OtherProcessLock();
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;

    // Gives the lock back, and returns once it is given back.
    void release();
    bool held() const { return holder_ > 0; }

  private:
    pid_t holder_ = -1;
    int releaseWrite_ = -1;  // closed to let the holder go
};

}  // namespace merlanto::test
