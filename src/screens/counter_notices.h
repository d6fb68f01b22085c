// What the shop keeper is told when another counter working on the same folder got in the way
// or the folder itself limits the work: a record changed there since it was shown here, members
// that could not be deleted, a disk that takes no record locks, a folder where no history file
// can be made.
#pragma once

#include "console/console.h"
#include "store/file_steps.h"

namespace merlanto {

// At the cursor, in the command's window, where its result would stand: the record shown was
// changed at another counter meanwhile and nothing was written. Waits for a key.
void showChangedAtOtherCounter(Console& console);

// The scan's record written back in place, or, when another counter changed it meanwhile, the
// notice above shown instead. True when written. Every command that rewrites a record in place
// goes through here, so none can leave the shop keeper untold.
template <class Record>
[[nodiscard]] bool rewrittenOrTold(Console& console, RecordScan<Record>& scan) {
    if (scan.rewriteInPlace()) return true;
    showChangedAtOtherCounter(console);
    return false;
}

// At the cursor, in the deletion's window: the members file could not be emptied and every
// member is still there. Waits for a key.
void showMembersNotDeleted(Console& console);

// A panel over the first screen: the disk of the shop's folder takes no record locks, so only
// one counter may work on it at a time. Waits for a key; the window is the whole screen after.
void showWorkingWithoutLocks(Console& console);

// The same panel: the shop's folder lets this user make no history file, so changes are made but
// not written down in it.
void showHistoryNotKept(Console& console);

}  // namespace merlanto
