// The server's end of TCP: a listening socket on a host and port, the address it got, and the
// address of a client that connected.
#pragma once

#include <sys/socket.h>

#include <string>

#include "store/file_descriptor.h"

namespace merlanto {

struct Peer {
    std::string address;
    int port = 0;
};

// Listens on the first address the host name gives that can be bound; ServeError otherwise.
FileDescriptor listenOn(const std::string& host, const std::string& port);

// "127.0.0.1:8080" or "[::1]:8080".
std::string boundAddress(int socket);

Peer peerOf(const sockaddr_storage& address);

}  // namespace merlanto
