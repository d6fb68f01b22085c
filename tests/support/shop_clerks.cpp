/*
 * Arranges folders, files and links owned by several users, and turns the current process into one
 * of them. Each clerk's group id equals their user id, with the shop's group as the one
 * supplementary group. Handing files to other users needs root, so such arranging comes before
 * becomeClerk in the same process.
 */
#include "support/shop_clerks.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/isolated_run.h"

namespace merlanto::test {

namespace fs = std::filesystem;

namespace {

void chownOrThrow(const fs::path& path, uid_t owner, gid_t group) {
    // lchown acts on a link itself, so plantLink changes the link's owner and leaves its target
    // alone.
    if (::lchown(path.c_str(), owner, group) != 0) {
        throw std::runtime_error("lchown " + path.string() + ": " + std::strerror(errno));
    }
}

}  // namespace

bool canBecomeClerks() {
    return ::geteuid() == 0;
}

void becomeClerk(uid_t clerk, mode_t umask) {
    const gid_t own = static_cast<gid_t>(clerk);
    // Groups come first: once the user id has left root, the process may no longer change them.
    // Real, effective and saved ids are all set, so none still holds root.
    if (::setgroups(1, &shopGroup) != 0 || ::setresgid(own, own, own) != 0 ||
        ::setresuid(clerk, clerk, clerk) != 0) {
        throw ArrangementUnavailable{std::string("become a clerk: ") + std::strerror(errno)};
    }
    ::umask(umask);
}

std::string setprivOptions(uid_t clerk) {
    return "--reuid=" + std::to_string(clerk) + " --regid=" + std::to_string(clerk) +
           " --groups=" + std::to_string(shopGroup);
}

void makeShopFolder(const fs::path& folder, fs::perms permissions) {
    fs::create_directory(folder);
    chownOrThrow(folder, shopOwner, shopGroup);
    // After the chown, which clears the set-group-ID bit.
    fs::permissions(folder, permissions);
}

fs::path privateFileOf(uid_t clerk, const fs::path& where, const std::string& contents) {
    const fs::path home = where / ("home-" + std::to_string(clerk));
    fs::create_directory(home);
    fs::path file = home / "private";
    {
        std::ofstream out(file, std::ios::binary);
        out << contents;
    }
    // The block above closes the stream, so the contents are written before owner and permissions
    // change.
    chownOrThrow(home, clerk, static_cast<gid_t>(clerk));
    chownOrThrow(file, clerk, static_cast<gid_t>(clerk));
    fs::permissions(home, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    return file;
}

void plantLink(const fs::path& target, const fs::path& link, uid_t owner) {
    fs::create_symlink(target, link);
    chownOrThrow(link, owner, static_cast<gid_t>(owner));
}

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace merlanto::test
