// Runs a file step in a child process, for the cases that need the process changed first: file
// permissions that also bind a root user, a lower open-file limit, or a private small or
// read-only disk. The child reports the outcome as text and the test process stays as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace merlanto::test {

// Thrown by an arrangement that this machine cannot make; the test is then skipped.
struct ArrangementUnavailable {
    std::string reason;
};

// "done", or "stop <number> at <place>" for an I/O-error stop, or "exception: <what>".
std::string outcomeOf(const std::function<void()>& step);

// outcomeOf(step) in a forked child; "skip: <reason>" when the child threw
// ArrangementUnavailable.
std::string outcomeInChild(const std::function<void()>& step);

// As outcomeInChild, for a step that tells what it found itself.
std::string textInChild(const std::function<std::string()>& step);

// For a child: lets file permissions bind as they would for an ordinary user, even when the
// tests run as root.
void obeyFilePermissions();

// For a child: a private tmpfs of `options` (such as "size=16k") mounted on a new folder `dir`,
// which becomes the current directory.
void mountPrivateDisk(const std::filesystem::path& dir, const std::string& options);

// For a child: makes the private disk at `dir` read-only.
void makeDiskReadOnly(const std::filesystem::path& dir);

// For a child: lowers the open-file limit so the next open fails for lack of descriptors.
void useUpFileDescriptors();

}  // namespace merlanto::test
