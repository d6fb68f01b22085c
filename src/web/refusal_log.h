// What the log says of refused requests: at most one line a second for each client address, so
// that no client can fill the journal, and the count of those left out, said with the next line
// of that address or once its second has passed. Used from one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace merlanto {

class RefusalLog {
  public:
    using Clock = std::chrono::steady_clock;
    using Log = std::function<void(const std::string&)>;

    explicit RefusalLog(Log log, std::chrono::milliseconds every = std::chrono::seconds(1));

    // `line` is the whole line ("refused 404 from 127.0.0.1:5000: GET /x HTTP/1.1"); `address`
    // the client's, without its port.
    void refused(const std::string& address, const std::string& line, Clock::time_point now);
    // Says the counts of the addresses whose second has passed, and forgets those that are
    // quiet. `all`: every count, now (when the server stops).
    void flush(Clock::time_point now, bool all = false);

  private:
    struct Address {
        Clock::time_point logged{};
        std::size_t left = 0;  // refusals since the line logged last, not logged
    };

    void sayLeft(const std::string& address, Address& state);

    const Log log_;
    const std::chrono::milliseconds every_;
    std::unordered_map<std::string, Address> addresses_;
};

}  // namespace merlanto
