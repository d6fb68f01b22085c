// The paging of the three listings (movies, games, members): one record a page in file order,
// each page ended by the key prompt, until the file ends or the shop keeper presses Esc.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/mouse.h"
#include "console/pc_keys.h"
#include "screens/counter_session.h"
#include "store/file_steps.h"

namespace merlanto {

inline constexpr std::string_view PAGE_KEY_PROMPT =
    " PULSE UNA TECLA PARA CONTINUAR O ESCAPE PARA CANCELAR";

// For each record read into `buffer`: `writePage()` writes its lines, then two empty lines and
// the key prompt; the pointer is reset and shown; one whole key is read, and Esc ends the
// listing while any other key clears the window for the next page. Returns how many records
// were read, so 0 means the file held none. The file's locks wait as the counter's do.
template <class Record, class WritePage>
std::int64_t pageThroughRecords(CounterSession& counter, std::string_view fileName, Record& buffer,
                                WritePage&& writePage) {
    Console& console = counter.console;
    Mouse& mouse = counter.mouse;
    return scanRecords(fileName, buffer, &counter.lockWaits, [&](RecordScan<Record>&) {
        writePage();
        console.endLine();
        console.endLine();
        console.writeText(PAGE_KEY_PROMPT);
        mouse.reset();
        mouse.show();
        if (console.waitWholeKey() == ordinaryKey(keys::escape)) return ScanStep::stop;
        console.clearWindow();
        return ScanStep::next;
    });
}

}  // namespace merlanto
