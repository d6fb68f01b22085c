// Fuzz target: record bytes from damaged or foreign files. Decoding must never read or write
// outside a field, a text is never longer than its capacity, and a record written back is byte
// for byte the record read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "store/records.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

template <class Record>
void roundTrip(const std::uint8_t* data, std::size_t size) {
    typename Record::Bytes bytes{};
    std::copy_n(data, std::min(size, Record::size), bytes.begin());
    Record record;
    record.decode(bytes);
    check(record.encode() == bytes);
    if constexpr (requires { record.title; }) {
        for (const auto* text : {&record.cast, &record.director, &record.duration, &record.quantity,
                                 &record.title, &record.genre, &record.status}) {
            check(text->view().size() <= 200);
        }
    }
    if constexpr (requires { record.console; }) {
        check(record.name.view().size() <= 100 && record.console.view().size() <= 100);
        check(record.status.view().size() <= 12);
    }
    if constexpr (requires { record.dni; }) {
        check(record.name.view().size() <= 100 && record.address.view().size() <= 100);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roundTrip<merlanto::MovieRecord>(data, size);
    roundTrip<merlanto::GameRecord>(data, size);
    roundTrip<merlanto::MemberRecord>(data, size);
    return 0;
}
