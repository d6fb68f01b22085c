// Short locks on a whole record file, so that several counters can work on one folder: a block
// read holds a shared lock for the moment of the read, a write an exclusive one for the moment of
// the write. They are open-file-description locks: each open of a file holds its own, so closing
// one descriptor never drops a lock that another open file of this program holds, and a
// conflicting lock waits even when the other holder is this same program. No lock is ever held
// while the program waits for a person.
//
// A lock another counter or an import holds is waited for. With a watcher (the counter's), the
// lock is tried again every few tens of milliseconds and the watcher looks at the keyboard and
// the signals in between, so the shop keeper can still end the program and is told of a long
// wait; without one (the command line), the wait blocks until the lock comes.
//
// A disk that takes no locks (some network folders) does not stop the shop: the lock is then
// simply not held, and the start-up tells the shop keeper once.
#pragma once

#include <chrono>
#include <string_view>

namespace merlanto {

enum class LockKind { shared, exclusive };

// What goes on while a lock waits for its holder. Nothing has been written when it is called, so
// it may end the wait, and the program, by throwing.
class LockWatcher {
  public:
    virtual ~LockWatcher() = default;

    // The lock is still held elsewhere; `waited` since the first try.
    virtual void stillWaiting(std::chrono::milliseconds waited) = 0;
    // The lock came, after at least one stillWaiting.
    virtual void waitEnded() = 0;
};

// How long the wait for a lock pauses between two tries.
inline constexpr std::chrono::milliseconds kLockRetryPause{20};

// Holds a lock on the whole file of `fd` from its construction, which waits for it, to its end.
class FileLock {
  public:
    // `operation` and `fileName` name the place of the I/O-error stop when the lock fails for
    // any other reason than a disk that takes no locks. `watcher`: see above; nullptr blocks.
    FileLock(int fd, LockKind kind, std::string_view operation, std::string_view fileName,
             LockWatcher* watcher = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the disk refused to lock and the work goes on without.
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

}  // namespace merlanto
