// The record buffers as at program start, for tests: the tests of one process share them, and
// the program itself never clears them.
#pragma once

namespace merlanto::test {

// Zero-fills every record buffer, the rating text and the chosen renter code.
void resetRecordBuffers();

}  // namespace merlanto::test
