/*
 * Drives a real browser through chromedriver, which takes commands as JSON over HTTP. ChromeDriver
 * starts that program on a free port and ends it; BrowserSession opens one browser with a profile
 * of its own and sends its commands through call, which adds the session to the path, throws on an
 * error and unwraps the answer. The driver must outlive its sessions, because closing one is
 * itself a command to it. Elements are ids that chromedriver gave out, and they go back to it in
 * the paths of later commands.
 */
#include "web_driver.h"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace merlanto::test {

namespace {

constexpr const char* driverProgram = "/usr/bin/chromedriver";
constexpr const char* browserProgram = "/usr/bin/chromium";
// The name under which an answer holds the id of an element.
constexpr const char* elementKey = "element-6066-11e4-a52e-4f735466cecf";
// The narrowest window chromium makes, in CSS pixels.
constexpr int narrowestWindow = 500;

// Binding to port 0 makes the system choose one, and getsockname tells which. The socket is closed
// again so that chromedriver can take the port.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(socket);
    if (!bound) throw std::runtime_error("no free port for chromedriver");
    return ntohs(address.sin_port);
}

}  // namespace

ChromeDriver::ChromeDriver() : port_(freePort()) {
    if (::access(driverProgram, X_OK) != 0 || ::access(browserProgram, X_OK) != 0) {
        throw std::runtime_error("chromium and chromedriver are needed: scripts/install-deps.sh");
    }
    // Built before the fork: in a process with threads the child should do no more than plain
    // system calls until it becomes another program.
    const std::string portArgument = "--port=" + std::to_string(port_);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The driver's output would mix with that of the tests. If execl fails, _exit ends the
        // child without running the exit handlers it shares with the test process, and the parent
        // gives up after its 20 seconds.
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, 0);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execl(driverProgram, driverProgram, portArgument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    httplib::Client client("127.0.0.1", port_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // Until the driver listens there is no result at all, and after that it may still say it
        // is not ready, so both are checked before the constructor returns.
        if (const httplib::Result status = client.Get("/status"); status && status->status == 200) {
            if (nlohmann::json::parse(status->body)["value"]["ready"] == true) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("chromedriver did not start");
}

// The wait collects the child after the signal; without it an ended process would stay in the
// system's table until the tests finish.
ChromeDriver::~ChromeDriver() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

BrowserSession::BrowserSession(const ChromeDriver& driver, int width, int height)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", driver.port())) {
    // An answer comes only when its command is done, and runAsync lets a script take 60 seconds.
    client_->set_read_timeout(std::chrono::seconds(60));
    // mkdtemp writes the name it chose over the X's, so it needs a string it may change. A new
    // folder for each session keeps cookies and cache from passing between tests.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "merlanto-browser-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    profile_ = pattern;
    // A braced list of plain strings becomes a JSON array; a list of pairs that start with a
    // string, as in the options below, becomes an object.
    nlohmann::json arguments = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + profile_.string(),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    // The browser's sandbox refuses to start as root; an ordinary user keeps it.
    if (::geteuid() == 0) arguments.push_back("--no-sandbox");
    nlohmann::json options = {{"binary", browserProgram}, {"args", arguments}};
    // A window is never narrower than 500 CSS pixels: a phone's width is the emulated screen of
    // a phone, which lays the page out at exactly that width.
    if (width < narrowestWindow) {
        options["mobileEmulation"] = {
            {"deviceMetrics", {{"width", width}, {"height", height}, {"pixelRatio", 1.0}}}};
    }
    const nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}};
    // session_ is still empty here, so call uses the path as it stands. From now on it puts the
    // session before it.
    session_ = call("POST", "/session", capabilities)["sessionId"];
}

// The session ends first, so that the browser is told to close before its profile is removed. The
// error code keeps remove_all from throwing out of a destructor.
BrowserSession::~BrowserSession() {
    if (!session_.empty()) client_->Delete("/session/" + session_);
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
}

nlohmann::json BrowserSession::call(const std::string& method, const std::string& path,
                                    const nlohmann::json& body) {
    // With the session "abc", "/url" becomes "/session/abc/url".
    const std::string where =
        session_.empty() || path == "/session" ? path : "/session/" + session_ + path;
    // The protocol wants a JSON object in every POST, so a missing body is sent as an empty one.
    // GET and DELETE leave it out.
    const std::string payload = body.is_null() ? "{}" : body.dump();
    httplib::Result result = method == "GET"    ? client_->Get(where)
                             : method == "POST" ? client_->Post(where, payload, "application/json")
                                                : client_->Delete(where);
    if (!result) throw std::runtime_error("no answer from chromedriver to " + path);
    const nlohmann::json answer = nlohmann::json::parse(result->body);
    if (result->status != 200) {
        throw std::runtime_error("chromedriver: " + path + ": " + answer["value"].dump());
    }
    // Callers get the inner value and convert it directly; a value of another type than the one
    // they return makes the conversion throw.
    return answer.contains("value") ? answer["value"] : answer;
}

void BrowserSession::open(const std::string& url) {
    call("POST", "/url", {{"url", url}});
}
std::string BrowserSession::url() {
    return call("GET", "/url");
}
std::string BrowserSession::title() {
    return call("GET", "/title");
}

// No match is an empty list here, while one() throws, because chromedriver answers that command
// with an error.
std::vector<Element> BrowserSession::all(const std::string& css) {
    std::vector<Element> found;
    for (const auto& element :
         call("POST", "/elements", {{"using", "css selector"}, {"value", css}})) {
        found.push_back({element[elementKey]});
    }
    return found;
}

Element BrowserSession::one(const std::string& css) {
    return {call("POST", "/element", {{"using", "css selector"}, {"value", css}})[elementKey]};
}

std::string BrowserSession::text(const Element& element) {
    return call("GET", "/element/" + element.id + "/text");
}

std::string BrowserSession::property(const Element& element, const std::string& name) {
    const nlohmann::json value = call("GET", "/element/" + element.id + "/property/" + name);
    // Values that are not strings come back as JSON text: true as "true", 3 as "3", a missing one
    // as "null".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void BrowserSession::click(const Element& element) {
    call("POST", "/element/" + element.id + "/click", nlohmann::json::object());
}

void BrowserSession::type(const Element& element, const std::string& text) {
    // The keys are added to what the field already holds; call clear first to replace it.
    call("POST", "/element/" + element.id + "/value", {{"text", text}});
}

void BrowserSession::clear(const Element& element) {
    call("POST", "/element/" + element.id + "/clear", nlohmann::json::object());
}

// The script ends by calling the function it gets as its last argument, here arguments[0] since no
// others are passed, and what it hands over is the result. The time limit is set first, because it
// applies to scripts started after it.
nlohmann::json BrowserSession::runAsync(const std::string& script) {
    call("POST", "/timeouts", {{"script", 60000}});
    return call("POST", "/execute/async", {{"script", script}, {"args", nlohmann::json::array()}});
}

std::string BrowserSession::alertText() {
    // Does not go through call, which would throw: having no alert open is an ordinary case here
    // and gives "".
    const httplib::Result result = client_->Get("/session/" + session_ + "/alert/text");
    if (!result || result->status != 200) return {};
    return nlohmann::json::parse(result->body)["value"];
}

// A click can return before the browser has moved on, so the address is asked for until it
// changes. After the timeout the old one comes back, and the caller must compare.
std::string BrowserSession::waitForNewUrl(const std::string& old,
                                          std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string now = url();
    while (now == old && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = url();
    }
    return now;
}

}  // namespace merlanto::test
