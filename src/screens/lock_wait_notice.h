// The counter's way of waiting for a record lock another counter or an import holds: between
// the tries the keyboard and the signals are looked at, so Ctrl+C, SIGTERM and SIGHUP end the
// program at once, as anywhere else (nothing has been written yet); and a wait of more than a
// second says " Esperando a otro mostrador" on the cursor's row, where the shop keeper is
// looking, until the lock comes and the screen is as it was.
#pragma once

#include <chrono>
#include <optional>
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

    void stillWaiting(std::chrono::milliseconds waited) override;
    void waitEnded() override;

  private:
    void show();

    Console& console_;
    std::optional<Screen> underNotice_;  // the screen as it was, while the notice shows
};

}  // namespace merlanto
