// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfilestore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view TemporaryInfix = ".quorvane-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t RandomLength = 12;
constexpr std::string_view RandomCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// As the kernel counts them for one path.
constexpr int MaxLinkHops = 40;

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() { Reset(-1); }
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int fd) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

TOutcome Failure(const std::string& path, int error) {
    return {false, path + ": " + std::strerror(error)};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool LockExclusive(int fd, bool wait) {
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

std::string TemporaryName(const std::string& targetName) {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, RandomCharacters.size() - 1);
    std::string name = "." + targetName + std::string(TemporaryInfix);
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += RandomCharacters[pick(random)];
    return name + std::string(TemporarySuffix);
}

// The file a path finally names: symbolic links are followed to the end of their chain, a
// relative link from the folder the link is in. Empty with errno set when the chain is broken
// by anything but a missing last file.
std::filesystem::path EndOfLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0)
            return errno == ENOENT ? current : std::filesystem::path();
        if (!S_ISLNK(status.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const auto length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return {};
        link.resize(static_cast<std::size_t>(length));
        current = current.parent_path() / link;
    }
    errno = ELOOP;
    return {};
}

// A writer holds the lock on its temporary from before the name exists (see CreateTemporary)
// until it has renamed it, so a temporary whose lock can be taken was left by a save that died.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& targetName) {
    std::error_code error;
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end;
         item.increment(error)) {
        if (!IsTemporaryOf(item->path().filename().string(), targetName))
            continue;
        TFileDescriptor file(
            ::open(item->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (file.Get() >= 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            LockExclusive(file.Get(), false))
            ::unlink(item->path().c_str());
    }
}

// A new temporary beside the target, locked. A clean-up that locked it in the moment between
// its creation and our lock has removed its name; then it is made again.
int CreateTemporary(const std::filesystem::path& folder, const std::string& targetName, mode_t mode,
                    std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (folder / TemporaryName(targetName)).string();
        TFileDescriptor file(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.Get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (!LockExclusive(file.Get(), true)) {
            const int error = errno;
            ::unlink(name.c_str());
            errno = error;
            return -1;
        }
        struct stat opened {
        }, named{};
        if (::fstat(file.Get(), &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            return file.Release();
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool IsTemporaryOf(std::string_view name, std::string_view targetName) {
    const std::size_t prefix = 1 + targetName.size() + TemporaryInfix.size();
    if (name.size() != prefix + RandomLength + TemporarySuffix.size() || !name.starts_with('.') ||
        name.substr(1, targetName.size()) != targetName ||
        name.substr(1 + targetName.size(), TemporaryInfix.size()) != TemporaryInfix ||
        !name.ends_with(TemporarySuffix))
        return false;
    const auto random = name.substr(prefix, RandomLength);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return RandomCharacters.find(c) != std::string_view::npos; });
}

TOutcome TAtomicFileStore::Replace(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target = EndOfLinks(path);
    if (target.empty())
        return Failure(path, errno);
    auto folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string targetName = target.filename().string();

    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        return {false, path + ": not a regular file"};
    // Renaming needs only the folder's write right; a file the user may not write stays.
    if (hadFile && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Failure(path, errno);
    RemoveStaleTemporaries(folder, targetName);

    // A new file gets the user's umask; a replaced one exactly its old owner and mode.
    std::string temporary;
    TFileDescriptor file(CreateTemporary(folder, targetName, hadFile ? 0600 : 0666, temporary));
    if (file.Get() < 0)
        return Failure(path, errno);
    auto discard = [&](int error) {
        ::unlink(temporary.c_str());
        return Failure(path, error);
    };
    if (hadFile && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(file.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return discard(errno);
    if (hadFile && ::fchmod(file.Get(), old.st_mode & 07777) != 0)
        return discard(errno);
    if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0)
        return discard(errno);
    // Renamed while still locked, so no clean-up takes it for a leftover.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return discard(errno);
    ::close(file.Release());

    // The rename itself reaches the disk only with the folder.
    TFileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
    return {};
}

TFileContents TAtomicFileStore::Read(const std::string& path, std::size_t limit) {
    auto failed = [&](const std::string& why) {
        return TFileContents{TReadStatus::Failed, {}, why};
    };
    // A call that failed on the path: gone is Missing, anything else Failed.
    auto callFailed = [&] {
        return errno == ENOENT ? TFileContents{TReadStatus::Missing, {}, std::strerror(ENOENT)}
                               : failed(std::strerror(errno));
    };
    auto kindError = [&](const struct stat& status) {
        return failed(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    };
    // Looked at before it is opened, so no device or FIFO is ever opened; the open does not
    // wait either, for what may have been put there in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return callFailed();
    if (!S_ISREG(status.st_mode))
        return kindError(status);
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return callFailed();
    if (::fstat(file.Get(), &status) != 0)
        return failed(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return kindError(status);
    const auto tooLarge = [&] {
        return failed("larger than the " + std::to_string(limit) + " bytes allowed");
    };
    if (static_cast<std::uintmax_t>(status.st_size) > limit)
        return tooLarge();

    // The file may still grow while it is read: one byte past the limit is enough to tell.
    TFileContents contents;
    contents.Bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.Bytes.size()) {
            if (filled > limit)
                return tooLarge();
            contents.Bytes.resize(std::min(limit + 1, filled * 2 + 4096));
        }
        const auto count =
            ::read(file.Get(), contents.Bytes.data() + filled, contents.Bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failed(std::strerror(errno));
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > limit)
        return tooLarge();
    contents.Bytes.resize(filled);
    return contents;
}
