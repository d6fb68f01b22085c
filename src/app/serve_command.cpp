// merlanto serve: the customers' catalogue on the network until SIGINT or SIGTERM. Those two
// signals are taken by a thread of this command (sigwait), never by a handler, so the server
// stops as from any other thread: what it is answering is finished, and the status is 0.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/program_end.h"
#include "base/translation.h"
#include "chain/chain_catalogue.h"
#include "chain/database.h"
#include "reading/catalogue_shop.h"
#include "web/catalogue_server.h"

namespace merlanto {

namespace {

struct ServeRequest {
    std::string listen = "127.0.0.1:8080";
    // The chain's database, when the catalogue is the chain's rather than this folder's shop.
    std::optional<std::string> database;
    PageSettings pages;
};

// The longest shop name and price unit taken, in characters.
constexpr std::size_t longestShopName = 60;
constexpr std::size_t longestCurrency = 10;

// Why a text for the pages cannot be taken (empty when it can): it must be UTF-8 of printable
// characters, within its bound.
std::string pageTextProblem(const std::string& option, const std::string& text,
                            std::size_t longest) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        bool whole = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && at + length <= text.size());
        for (std::size_t i = 1; whole && i < length; ++i)
            whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        if (!whole || lead < 0x20 || lead == 0x7F) {
            return filled(tr("{1} takes printable UTF-8 text"), {option});
        }
        at += length;
        ++characters;
    }
    if (characters > longest) {
        return filled(tr("{1} takes at most {2} characters"), {option, std::to_string(longest)});
    }
    return {};
}

struct HostAndPort {
    std::string host;
    std::string port;
};

// The host and the port of HOST:PORT, [V6]:PORT or :PORT; empty parts when the text is none.
HostAndPort splitListen(const std::string& listen) {
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return {};
    std::string host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return {};  // an IPv6 address needs its brackets
    }
    return {host, listen.substr(colon + 1)};
}

void logLine(const std::string& line) {
    std::cerr << ("merlanto serve: " + line + "\n");
}

// Why a --listen value is no HOST:PORT (empty when it is one). The host may be a name, an IPv4
// address, an IPv6 address in brackets, or nothing for every address of the machine.
std::string listenProblem(const std::string& listen) {
    const HostAndPort parts = splitListen(listen);
    int port = -1;
    const char* end = parts.port.data() + parts.port.size();
    const auto [stop, failure] = std::from_chars(parts.port.data(), end, port);
    if (parts.port.empty() || failure != std::errc() || stop != end || port < 0 || port > 65535) {
        return filled(tr("--listen {1}: give HOST:PORT, such as 127.0.0.1:8080 or 0.0.0.0:8080"),
                      {listen});
    }
    return {};
}

int runServe(const ServeRequest& request, CommandOutput& out) {
    const HostAndPort where = splitListen(request.listen);
    ServeSettings settings;
    settings.host = where.host;
    settings.port = where.port;
    settings.pages = request.pages;

    // Blocked here, before the server's threads exist, so none of them is interrupted by these
    // signals: the waiting thread below takes them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    // A file that cannot be read is the I/O-error stop, and a database that cannot be read one
    // line, before anything listens.
    std::unique_ptr<CatalogueSource> catalogue;
    std::string servedWhat;
    if (request.database) {
        try {
            auto chain = std::make_unique<ChainCatalogue>(*request.database);
            servedWhat = filled(trPlural("started on the chain's {1} shop (pid {2})",
                                         "started on the chain's {1} shops (pid {2})",
                                         static_cast<long long>(chain->shops())),
                                {std::to_string(chain->shops()), std::to_string(::getpid())});
            catalogue = std::move(chain);
        } catch (const DatabaseFailure& failure) {
            out.problem(std::string("merlanto: ") + failure.what());
            return 1;
        }
    } else {
        catalogue = std::make_unique<ShopCatalogue>();
        servedWhat = filled(tr("started on the shop in {1} (pid {2})"),
                            {std::filesystem::current_path().string(), std::to_string(::getpid())});
    }
    std::optional<CatalogueServer> server;
    try {
        server.emplace(settings, *catalogue, logLine, [](int number, const std::string& place) {
            return failureText(RuntimeError{number, place});
        });
    } catch (const ServeError& error) {
        out.problem(std::string("merlanto: ") + error.what());
        return 1;
    }
    logLine(servedWhat);
    logLine(filled(tr("listening on {1}"), {"http://" + server->address() + "/"}));

    int endedBy = SIGTERM;
    {
        const std::jthread waiter([&](const std::stop_token& stop) {
            const timespec slice{0, 200'000'000};
            while (!stop.stop_requested()) {
                const int signal = ::sigtimedwait(&endSignals, nullptr, &slice);
                if (signal > 0) {
                    endedBy = signal;
                    server->stop();
                    return;
                }
            }
        });
        if (!server->run()) return 1;
    }
    logLine(endedBy == SIGINT ? tr("stopped on SIGINT") : tr("stopped on SIGTERM"));
    return 0;
}

SubcommandRun defineServe(CommandOptions& options) {
    const OptionValue listen =
        options.value("--listen", toTranslate("HOST:PORT"),
                      toTranslate("the address to listen on (default: 127.0.0.1:8080, this "
                                  "machine only)"));
    const OptionValue name = options.value(
        "--name", "NAME", toTranslate("the shop's name on the pages (default: Videoclub)"));
    const OptionValue database = options.value(
        "--database", "URL",
        toTranslate("serve the chain's catalogue, every shop published to this database (as "
                    "libpq takes it), instead of the shop in this folder"));
    const OptionValue currency = options.value(
        "--currency", toTranslate("UNIT"), toTranslate("written after each price (default: €)"));
    return [=](CommandOutput& out) {
        ServeRequest request;
        request.database = database.get();
        if (const std::optional<std::string> given = name.get()) {
            if (const std::string problem = pageTextProblem("--name", *given, longestShopName);
                !problem.empty()) {
                throw UsageError{problem};
            }
            request.pages.shopName = *given;
        }
        if (const std::optional<std::string> given = currency.get()) {
            if (const std::string problem = pageTextProblem("--currency", *given, longestCurrency);
                !problem.empty()) {
                throw UsageError{problem};
            }
            request.pages.currency = *given;
        }
        if (const std::optional<std::string> address = listen.get()) {
            if (const std::string problem = listenProblem(*address); !problem.empty()) {
                throw UsageError{problem};
            }
            request.listen = *address;
        }
        return runServe(request, out);
    };
}

}  // namespace

extern const Subcommand serveSubcommand;
constexpr Subcommand serveSubcommand{
    "serve",
    toTranslate("serve the catalogue to the customers' browsers, read-only, until stopped"),
    toTranslate("  merlanto serve --listen 0.0.0.0:8080   the catalogue for the customers' phones"),
    toTranslate("  merlanto serve                       on this machine only, port 8080\n"
                "  merlanto serve --listen 0.0.0.0:8080 open to the shop's network\n"
                "  merlanto serve --name \"Videoclub Centro\" --currency pts\n"
                "  merlanto serve --database postgresql:///merlanto   the chain's catalogue, every "
                "shop"),
    defineServe};

}  // namespace merlanto
