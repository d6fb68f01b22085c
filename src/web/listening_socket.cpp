/*
 * Opens the server's listening TCP socket and turns socket addresses into text. listenOn resolves
 * a host and port into candidate addresses, tries them in order and returns the first socket that
 * both binds and listens, with the caller as its owner. boundAddress asks the kernel where a
 * socket ended up, which is how a port requested as 0 becomes known. It shares addressText with
 * peerOf, which converts a client's address.
 */
#include "web/listening_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/translation.h"
#include "web/catalogue_server.h"

namespace merlanto {

namespace {

// Room for the connections a burst of clients opens at once before the server accepts them.
constexpr int acceptBacklog = 128;

std::string addressText(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    // The family decides which structure the storage is read as; anything but IPv6 is taken as
    // IPv4.
    if (address.ss_family == AF_INET6) {
        const auto& inet6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &inet6.sin6_addr, text, sizeof text);
        port = ntohs(inet6.sin6_port);
        return text;
    }
    const auto& inet = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &inet.sin_addr, text, sizeof text);
    port = ntohs(inet.sin_port);
    return text;
}

}  // namespace

FileDescriptor listenOn(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    // A host with a colon is an IPv6 literal and needs brackets to keep its port apart: "::1" and
    // "8080" give "[::1]:8080".
    const std::string where =
        (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
    // With AI_PASSIVE, a null host asks for the wildcard address, so an empty host listens on
    // every interface.
    if (const int failure =
            ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
        failure != 0) {
        throw ServeError(filled(tr("cannot listen on {1}: {2}"), {where, ::gai_strerror(failure)}));
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    int lastError = EADDRNOTAVAIL;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        FileDescriptor socket(::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC,
                                       address->ai_protocol));
        if (!socket.isOpen()) {
            lastError = errno;
            continue;
        }
        // A restarted server takes its port back at once, while connections of the last run
        // are still closing.
        const int on = 1;
        ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket.get(), address->ai_addr, address->ai_addrlen) == 0 &&
            ::listen(socket.get(), acceptBacklog) == 0) {
            return socket;
        }
        // Copied before `socket` leaves scope at the end of this pass, since later system calls
        // can overwrite errno.
        lastError = errno;
    }
    throw ServeError(filled(tr("cannot listen on {1}: {2}"), {where, std::strerror(lastError)}));
}

std::string boundAddress(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
    int port = 0;
    const std::string host = addressText(address, port);
    const bool inet6 = address.ss_family == AF_INET6;
    return (inet6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Peer peerOf(const sockaddr_storage& address) {
    Peer peer;
    peer.address = addressText(address, peer.port);
    return peer;
}

}  // namespace merlanto
