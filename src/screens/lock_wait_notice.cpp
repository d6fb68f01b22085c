#include "screens/lock_wait_notice.h"

#include <algorithm>

namespace merlanto {

void LockWaitNotice::waitForLock(int lockCame) {
    if (console_.waitForReadable(lockCame, kWaitBeforeTheNotice)) return;
    const Screen underNotice = console_.screen();
    show();
    while (!console_.waitForReadable(lockCame, untilInput)) {
    }
    console_.restoreScreen(underNotice);
    console_.presentScreen();
}

// From the window's left edge on the cursor's row, in the colours of the moment, and short of the
// window's right edge, so that it neither wraps nor scrolls what the command has written.
void LockWaitNotice::show() {
    const Window window = console_.screen().window();
    const int row = console_.screen().cursorScreenRow() - window.top + 1;
    const auto room = static_cast<std::size_t>(std::max(0, window.right - window.left));
    console_.moveCursor(1, row);
    console_.writeText(OTHER_COUNTER_WAIT_NOTICE.substr(0, room));
    console_.presentScreen();
}

}  // namespace merlanto
