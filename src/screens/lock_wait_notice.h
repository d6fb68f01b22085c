// The counter's way of waiting for a record lock another counter or an import holds: asleep
// until the lock comes, woken by the keyboard and the signals, so Ctrl+C, SIGTERM and SIGHUP end
// the program at once, as anywhere else (nothing has been written yet); and a wait of more than
// a second says " Esperando a otro mostrador" on the cursor's row, where the shop keeper is
// looking, until the lock comes and the screen is as it was. Past that second nothing wakes it
// but the lock, the keyboard and the signals.
#pragma once

#include <chrono>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "store/file_lock.h"

namespace merlanto {

inline constexpr std::string_view OTHER_COUNTER_WAIT_NOTICE = " Esperando a otro mostrador";
inline constexpr std::chrono::milliseconds kWaitBeforeTheNotice{1000};

class LockWaitNotice : public LockWatcher {
  public:
    explicit LockWaitNotice(Console& console) : console_(console) {}

    void waitForLock(int lockCame) override;

  private:
    void show();

    Console& console_;
};

}  // namespace merlanto
