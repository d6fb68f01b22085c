// The chain tests' shared server, as CTest's fixture starts it before them and stops it after:
//   chain_test_server start FILE   a new cluster (and the template others are copied from),
//                                  started, its folder written to FILE
//   chain_test_server stop FILE    that cluster stopped and removed, and FILE with it
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "chain/test_server.h"

namespace fs = std::filesystem;

namespace {

void stopAndRemove(const fs::path& file) {
    std::ifstream in(file);
    std::string folder;
    std::getline(in, folder);
    if (folder.empty()) return;
    merlanto::test::TestServer::stopOwnServersOf(folder);
    {
        merlanto::test::TestServer server{fs::path(folder)};
        if (server.running()) server.stop();
    }
    fs::remove_all(folder);
    fs::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s start|stop FILE\n", argv[0]);
        return 2;
    }
    const std::string verb = argv[1];
    const fs::path file = argv[2];
    try {
        // A cluster an earlier run left (one stopped without its fixture's end) goes first.
        stopAndRemove(file);
        if (verb == "stop") return 0;
        const fs::path folder = merlanto::test::TestServer::startShared();
        std::ofstream(file) << folder.string() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "chain_test_server: %s\n", error.what());
        return 1;
    }
}
