// The clerks of one shop, for the tests of a folder several users share: ordinary users (not
// root, so that file permissions bind them as they bind a shop keeper), each with a group of
// their own as Debian gives its users, and all of them members of the shop's group. Only a test
// that runs as root can make the folders and become the clerks; the tests skip otherwise.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace merlanto::test {

inline constexpr gid_t shopGroup = 52000;
inline constexpr uid_t shopOwner = 52010;
inline constexpr uid_t firstClerk = 52001;
inline constexpr uid_t secondClerk = 52002;

// 2775: a folder the shop's clerks share, whose new files take its group.
inline constexpr std::filesystem::perms sharedFolder =
    std::filesystem::perms::set_gid | std::filesystem::perms::owner_all |
    std::filesystem::perms::group_all | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;
// 755: a folder others may enter and read, but only its owner write to (a test folder the
// clerks must pass through to reach the shop, or a clerk's own folder).
inline constexpr std::filesystem::perms openFolder =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;

// Whether this process can make the clerks' folders and become them.
bool canBecomeClerks();

// For a child process: becomes the clerk (their own group first, the shop's group beside it)
// with this umask. Throws ArrangementUnavailable when the system refuses.
void becomeClerk(uid_t clerk, mode_t umask = 022);

// setpriv's options that run a program as the clerk (umask aside).
std::string setprivOptions(uid_t clerk);

// A new folder of the shop's owner and group, with these permissions (2775: the shop's clerks
// share it, and new files take its group).
void makeShopFolder(const std::filesystem::path& folder, std::filesystem::perms permissions);

// A file only `clerk` may read or write, in a folder only they may enter, made under `where`:
// the kind of file another clerk's link would point at.
std::filesystem::path privateFileOf(uid_t clerk, const std::filesystem::path& where,
                                    const std::string& contents);

// A link at `link` to `target`, as `owner` would have made it.
void plantLink(const std::filesystem::path& target, const std::filesystem::path& link, uid_t owner);

// The file's contents as text.
std::string textOf(const std::filesystem::path& file);

}  // namespace merlanto::test
