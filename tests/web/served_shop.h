// The catalogue server running in this test process on a loopback port of its own, over a
// shop folder of the test's, with the lines it logs kept for the test to read. Stopped and
// joined when the object goes away.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reading/catalogue_shop.h"
#include "support/test_folder.h"
#include "web/catalogue_server.h"

namespace merlanto::test {

// The settings of a test server: any free port of 127.0.0.1, the rest as given.
ServeSettings testSettings();

class ServedShop {
  public:
    // The shop's files must be in the current folder (a TestFolder) before.
    explicit ServedShop(const ServeSettings& settings = testSettings());
    ~ServedShop();
    ServedShop(const ServedShop&) = delete;
    ServedShop& operator=(const ServedShop&) = delete;

    int port() const { return port_; }
    std::vector<std::string> logLines();
    // Waits until a logged line holds `text`; false after the timeout.
    bool waitForLog(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void stop();
    // Whether run() ended because it was stopped (after stop() has returned).
    bool endedOnStop() const { return endedOnStop_; }

  private:
    std::mutex logMutex_;
    std::vector<std::string> log_;
    ShopCatalogue catalogue_;
    CatalogueServer server_;
    int port_ = 0;
    bool endedOnStop_ = false;
    std::thread running_;
};

}  // namespace merlanto::test
