/*
 * Runs a catalogue server on a thread of its own and keeps its log. The constructor reads the port
 * from the server's address and starts the thread last, when the other members are ready.
 */
#include "served_shop.h"

namespace merlanto::test {

ServeSettings testSettings() {
    ServeSettings settings;
    settings.host = "127.0.0.1";
    settings.port = "0";
    settings.workers = 8;
    return settings;
}

ServedShop::ServedShop(const ServeSettings& settings)
    : server_(
          settings, catalogue_,
          [this](const std::string& line) {
              // The server may log from its own threads while the test reads, so both sides take
              // this lock.
              const std::lock_guard<std::mutex> lock(logMutex_);
              log_.push_back(line);
          },
          [](int number, const std::string& place) {
              return "error " + std::to_string(number) + " at " + place;
          }) {
    const std::string address = server_.address();
    port_ = std::stoi(address.substr(address.rfind(':') + 1));
    running_ = std::thread([this] { endedOnStop_ = server_.run(); });
}

ServedShop::~ServedShop() {
    stop();
}

void ServedShop::stop() {
    // A second call, such as the destructor's after a test's own, finds nothing to join and
    // returns.
    if (!running_.joinable()) return;
    server_.stop();
    running_.join();
}

std::vector<std::string> ServedShop::logLines() {
    const std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
}

bool ServedShop::waitForLog(const std::string& text, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& line : logLines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace merlanto::test
