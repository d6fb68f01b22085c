// A real headless browser for the catalogue's tests: Debian's chromium driven through its
// chromedriver over the WebDriver protocol (HTTP and JSON). Each session is a fresh browser
// with an empty profile of its own; the driver and the browser end with the objects.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace merlanto::test {

class ChromeDriver {
  public:
    ChromeDriver();
    ~ChromeDriver();
    ChromeDriver(const ChromeDriver&) = delete;
    ChromeDriver& operator=(const ChromeDriver&) = delete;

    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Element {
    std::string id;
};

class BrowserSession {
  public:
    // A phone's screen (390 x 844 CSS pixels, laid out at that width) unless told otherwise.
    explicit BrowserSession(const ChromeDriver& driver, int width = 390, int height = 844);
    ~BrowserSession();
    BrowserSession(const BrowserSession&) = delete;
    BrowserSession& operator=(const BrowserSession&) = delete;

    void open(const std::string& url);
    std::string url();
    std::string title();
    std::vector<Element> all(const std::string& css);
    Element one(const std::string& css);
    std::string text(const Element& element);
    std::string property(const Element& element, const std::string& name);
    void click(const Element& element);
    void type(const Element& element, const std::string& text);
    void clear(const Element& element);
    // Runs a script in the page and waits for it to call its last argument back; the value it
    // gives back.
    nlohmann::json runAsync(const std::string& script);
    // The text of an open alert, or "" when none is open.
    std::string alertText();
    // Waits until the address is no longer `old` (a form sent, a link followed).
    std::string waitForNewUrl(const std::string& old,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

  private:
    nlohmann::json call(const std::string& method, const std::string& path,
                        const nlohmann::json& body = nullptr);

    std::unique_ptr<httplib::Client> client_;
    std::filesystem::path profile_;
    std::string session_;
};

}  // namespace merlanto::test
