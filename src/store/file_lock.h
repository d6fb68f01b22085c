// Short locks on a whole record file, so that several counters can work on one folder: a block
// read holds a shared lock for the moment of the read, a write an exclusive one for the moment of
// the write. They are open-file-description locks: each open of a file holds its own, so closing
// one descriptor never drops a lock that another open file of this program holds, and a
// conflicting lock waits even when the other holder is this same program. No lock is ever held
// while the program waits for a person.
//
// A lock another counter or an import holds is waited for, asleep in the lock call until it is
// given back. With a watcher (the counter's), that call is made by a process of its own and the
// watcher sleeps until it ends, woken meanwhile by the keyboard and the signals only, so the shop
// keeper can still end the program and is told of a long wait; without one (the command line),
// the program itself blocks in the call until the lock comes.
//
// A disk that takes no locks (some network folders) does not stop the shop: the lock is then
// simply not held, and the start-up tells the shop keeper once.
#pragma once

#include <string_view>

namespace merlanto {

enum class LockKind { shared, exclusive };

// What goes on while a lock waits for its holder.
class LockWatcher {
  public:
    virtual ~LockWatcher() = default;

    // The lock is held elsewhere and its wait goes on in the kernel: `lockCame` becomes readable
    // once the wait has ended (the lock is this file's, or it failed). Returns once `lockCame` is
    // readable. Nothing has been written yet, so it may give up the wait, and end the program, by
    // throwing.
    virtual void waitForLock(int lockCame) = 0;
};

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
