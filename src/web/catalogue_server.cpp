#include "web/catalogue_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/program_end.h"
#include "store/cp437_text.h"
#include "web/catalogue_answers.h"
#include "web/connection_stream.h"
#include "web/listening_socket.h"

namespace merlanto {

namespace {

// How long an idle wait looks again whether it should give way.
constexpr std::chrono::milliseconds idleSlice{100};

std::string randomTagPrefix() {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

struct CatalogueServer::Parts {
    // The HTTP library's request handling, reached from this server's own connections.
    class CatalogueHttp : public httplib::Server {
      public:
        using httplib::Server::process_request;
    };

    // A connection accepted and waiting for a worker.
    struct Waiting {
        FileDescriptor socket;
        Peer peer;
    };

    Parts(ServeSettings chosen, CatalogueSource& served, Log log, DescribeFailure describe)
        : settings(std::move(chosen)),
          source(served),
          logLine(std::move(log)),
          describeFailure(std::move(describe)),
          listener(listenOn(settings.host, settings.port)),
          stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          answerSettings{settings.pages, randomTagPrefix()},
          firstPages(
              std::make_shared<const FirstPages>(firstPagesOf(source.current(), settings.pages))) {
        if (!stopEvent.isOpen()) throw ServeError(std::string("eventfd: ") + std::strerror(errno));
        setUpHttp();
    }

    void setUpHttp();
    void log(const std::string& line);
    bool stopRequested() const;
    // Waits for the socket to have bytes, or a hang-up; false when the connection should end
    // instead (idle too long, the server stops, or others wait and this one is idle).
    bool waitForRequest(int socket);
    // True when it ended on stop().
    bool acceptConnections();
    void refuseBusy(FileDescriptor socket, const Peer& peer);
    void serveConnections();
    void serveConnection(Waiting& connection);
    void refreshShelves(const std::stop_token& stop);
    std::shared_ptr<const FirstPages> currentFirstPages() const;

    const ServeSettings settings;
    CatalogueSource& source;
    const Log logLine;
    const DescribeFailure describeFailure;
    FileDescriptor listener;
    FileDescriptor stopEvent;
    const AnswerSettings answerSettings;
    CatalogueHttp http;

    mutable std::mutex firstPagesMutex;
    std::shared_ptr<const FirstPages> firstPages;

    std::mutex logMutex;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Waiting> queue;
    std::unordered_map<std::string, std::size_t> connectionsOf;  // by client address
    bool stopping = false;
};

void CatalogueServer::Parts::log(const std::string& line) {
    const std::lock_guard<std::mutex> lock(logMutex);
    logLine(line);
}

bool CatalogueServer::Parts::stopRequested() const {
    pollfd event{stopEvent.get(), POLLIN, 0};
    return ::poll(&event, 1, 0) > 0;
}

void CatalogueServer::Parts::setUpHttp() {
    // What the answers' Keep-Alive header tells the client; serveConnection keeps to it.
    http.set_keep_alive_max_count(settings.requestsPerConnection);
    http.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(settings.idleTimeout).count());
    // Every answer, refusals included.
    http.set_default_headers({
        {"Content-Security-Policy",
         "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; "
         "frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    });
    // Every request is answered here, before the library's own routes (there are none) and
    // before it reads any body.
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const std::shared_ptr<const CatalogueView> view = source.current();
            const std::shared_ptr<const FirstPages> pages = currentFirstPages();
            CatalogueAnswer answer;
            const bool readOnly = request.method == "GET" || request.method == "HEAD";
            if (readOnly && (request.has_header("Transfer-Encoding") ||
                             (request.has_header("Content-Length") &&
                              request.get_header_value("Content-Length") != "0"))) {
                // A catalogue request carries no body; this one's is never read, so the connection
                // ends after the answer.
                answer.status = 400;
                answer.contentType = "text/plain; charset=utf-8";
                answer.body = refusalText(400) + "\n";
            } else {
                const std::string copyTags = request.get_header_value("If-None-Match");
                const CatalogueRequest asked{request.method, request.path, request.target,
                                             &request.params, copyTags};
                answer = answerCatalogue(*view, asked, answerSettings, pages.get());
            }
            response.status = answer.status;
            for (const auto& [name, value] : answer.headers)
                response.set_header(name, value);
            // The body is moved, not copied as set_content would.
            if (!answer.contentType.empty()) {
                response.body = std::move(answer.body);
                response.set_header("Content-Type", answer.contentType);
            }
            return httplib::Server::HandlerResponse::Handled;
        });
    // The refusals the library makes itself (a line too long, a request it cannot read).
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            response.set_content(refusalText(response.status) + "\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    // A fault while answering is told in the log; the client gets a plain 500.
    http.set_exception_handler([this](const httplib::Request& request, httplib::Response& response,
                                      const std::exception_ptr& fault) {
        std::string what = "unknown fault";
        try {
            std::rethrow_exception(fault);
        } catch (const RuntimeError& error) {
            what = describeFailure(error.number, error.place);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
            // Told as such in the log below, and answered.
        }
        log("failed to answer " + printableUtf8(request.target) + ": " + what);
        response.status = 500;
        response.set_content("Error del servidor\n", "text/plain; charset=utf-8");
    });
    // A client that waits for leave to send a body gets the refusal instead.
    http.set_expect_100_continue_handler(
        [](const httplib::Request&, httplib::Response&) { return 400; });
}

bool CatalogueServer::Parts::waitForRequest(int socket) {
    const auto idleUntil = std::chrono::steady_clock::now() + settings.idleTimeout;
    pollfd events[2] = {{socket, POLLIN, 0}, {stopEvent.get(), POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            idleUntil - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = ::poll(events, 2, static_cast<int>(std::min(left, idleSlice).count()));
        if (ready < 0 && errno != EINTR) return false;
        // Bytes that came before the stop are a request in flight: it is answered.
        if (ready > 0) return events[0].revents != 0;
        // Idle, while others wait for a worker: this connection gives way (the client opens a
        // new one when it has more to ask).
        const std::lock_guard<std::mutex> lock(queueMutex);
        if (!queue.empty()) return false;
    }
}

void CatalogueServer::Parts::serveConnection(Waiting& connection) {
    const int socket = connection.socket.get();
    ConnectionStream stream(socket, connection.peer, settings.longestHead, settings.answerTimeout);
    for (std::size_t served = 0;;) {
        if (!stream.hasBufferedBytes() && !waitForRequest(socket)) break;
        stream.beginRequest(std::chrono::steady_clock::now() + settings.requestTimeout);
        ++served;
        const bool last = served >= settings.requestsPerConnection || stopRequested();
        bool clientClosed = false;
        bool read = false;
        bool carriesBody = false;
        const bool answered =
            http.process_request(stream, last, clientClosed, [&](httplib::Request& request) {
                read = true;
                carriesBody = request.has_header("Transfer-Encoding") ||
                              request.has_header("Expect") ||
                              (request.has_header("Content-Length") &&
                               request.get_header_value("Content-Length") != "0");
                // Answers go uncompressed: the library would squeeze each page anew, at more
                // cost than sending it whole over a shop's network.
                request.headers.erase("Accept-Encoding");
            });
        const bool sent = stream.flush();
        const int status = stream.answerStatus();
        const std::string from =
            connection.peer.address + ":" + std::to_string(connection.peer.port);
        if (stream.timedOut() && stream.requestStarted()) {
            log("dropped from " + from +
                ": the request did not come whole in time: " + printableUtf8(stream.requestLine()));
        } else if (status >= 400) {
            log("refused " + std::to_string(status) + " from " + from + ": " +
                printableUtf8(stream.requestLine()));
        }
        if (!answered || !sent || last || clientClosed || !read || carriesBody) break;
    }
    ::shutdown(socket, SHUT_WR);
}

void CatalogueServer::Parts::serveConnections() {
    for (;;) {
        Waiting connection;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueChanged.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            connection = std::move(queue.front());
            queue.pop_front();
        }
        serveConnection(connection);
        const std::lock_guard<std::mutex> lock(queueMutex);
        const auto counted = connectionsOf.find(connection.peer.address);
        if (counted != connectionsOf.end() && --counted->second == 0) connectionsOf.erase(counted);
    }
}

void CatalogueServer::Parts::refuseBusy(FileDescriptor socket, const Peer& peer) {
    const std::string body = refusalText(503) + "\n";
    const std::string answer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) +
        "\r\nRetry-After: 1\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n\r\n" + body;
    // Sent at once or not at all: a busy server waits for no client.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket.get(), SHUT_WR);
    log("refused 503 from " + peer.address + ":" + std::to_string(peer.port) +
        ": too many connections");
}

bool CatalogueServer::Parts::acceptConnections() {
    pollfd events[2] = {{listener.get(), POLLIN, 0}, {stopEvent.get(), POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(events, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            log(std::string("cannot wait for connections: ") + std::strerror(errno));
            return false;
        }
        if (events[1].revents != 0) return true;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        FileDescriptor socket(::accept4(listener.get(), reinterpret_cast<sockaddr*>(&address),
                                        &length, SOCK_CLOEXEC));
        if (!socket.isOpen()) {
            if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors: the connections in service end soon and give theirs back.
                log(std::string("cannot accept a connection: ") + std::strerror(errno));
                pollfd stop{stopEvent.get(), POLLIN, 0};
                ::poll(&stop, 1, 100);
            }
            continue;
        }
        // The library writes an answer's head and body apart; without this the body would wait
        // for the client's delayed acknowledgement.
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Peer peer = peerOf(address);
        std::optional<FileDescriptor> refused;
        {
            const std::lock_guard<std::mutex> lock(queueMutex);
            std::size_t& ofClient = connectionsOf[peer.address];
            if (queue.size() < settings.waiting && ofClient < settings.perClient) {
                ++ofClient;
                queue.push_back({std::move(socket), peer});
            } else {
                if (ofClient == 0) connectionsOf.erase(peer.address);
                refused = std::move(socket);
            }
        }
        if (refused) {
            refuseBusy(std::move(*refused), peer);
        } else {
            queueChanged.notify_one();
        }
    }
}

void CatalogueServer::Parts::refreshShelves(const std::stop_token& stop) {
    std::mutex sleeping;
    std::condition_variable_any woken;
    std::string lastFailure;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(sleeping);
            woken.wait_for(lock, stop, settings.refreshEvery, [] { return false; });
            if (stop.stop_requested()) return;
        }
        std::string failure;
        try {
            if (source.refresh()) {
                auto pages = std::make_shared<const FirstPages>(
                    firstPagesOf(source.current(), settings.pages));
                const std::lock_guard<std::mutex> lock(firstPagesMutex);
                firstPages = std::move(pages);
            }
        } catch (const RuntimeError& error) {
            failure = describeFailure(error.number, error.place);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // The catalogue stays as it was read last; said once, not at every look.
        if (failure.empty() && !lastFailure.empty()) {
            log("the catalogue reads the shop's files again");
        } else if (!failure.empty() && failure != lastFailure) {
            log(failure + "; the catalogue stays as it was");
        }
        lastFailure = failure;
    }
}

std::shared_ptr<const FirstPages> CatalogueServer::Parts::currentFirstPages() const {
    const std::lock_guard<std::mutex> lock(firstPagesMutex);
    return firstPages;
}

CatalogueServer::CatalogueServer(ServeSettings settings, CatalogueSource& source, Log log,
                                 DescribeFailure describeFailure)
    : parts_(std::make_unique<Parts>(std::move(settings), source, std::move(log),
                                     std::move(describeFailure))) {}

CatalogueServer::~CatalogueServer() = default;

std::string CatalogueServer::address() const {
    return boundAddress(parts_->listener.get());
}

bool CatalogueServer::run() {
    Parts& parts = *parts_;
    bool stopped = false;
    // On every way out of the accepting: the workers finish the request each is answering and
    // leave, and the threads are joined (the refresher's first).
    struct EndWorkers {
        Parts& parts;
        ~EndWorkers() {
            {
                const std::lock_guard<std::mutex> lock(parts.queueMutex);
                parts.stopping = true;
            }
            parts.queueChanged.notify_all();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(parts.settings.workers);
        for (std::size_t i = 0; i < parts.settings.workers; ++i)
            workers.emplace_back([&parts] { parts.serveConnections(); });
        const std::jthread refresher(
            [&parts](const std::stop_token& stop) { parts.refreshShelves(stop); });
        const EndWorkers endWorkers{parts};
        stopped = parts.acceptConnections();
        // From here a client that connects is refused by the system at once.
        parts.listener.close();
    }
    // Connections accepted but never started are closed unanswered.
    const std::lock_guard<std::mutex> lock(parts.queueMutex);
    parts.queue.clear();
    parts.connectionsOf.clear();
    return stopped;
}

void CatalogueServer::stop() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(parts_->stopEvent.get(), &one, sizeof one);
}

}  // namespace merlanto
