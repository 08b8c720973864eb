#include "atomicfilestore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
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

TFileResult Failure(const std::string& path, int error) {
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

std::string TemporaryName(const std::filesystem::path& target) {
    const auto suffix = std::to_string(std::random_device{}() % 1000000000);
    return (target.parent_path() / ("." + target.filename().string() + "." + suffix)).string();
}

// Gives the anonymous file a fresh name beside the target.
bool LinkTemporary(int fd, const std::filesystem::path& target, std::string& name) {
    const auto source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(target);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A kill between naming the temporary and renaming it leaves the named file behind: the next
// save removes such leftovers of this target (its own naming patterns only).
void RemoveStaleTemporaries(const std::filesystem::path& folder,
                            const std::filesystem::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code error;
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end;
         item.increment(error)) {
        const std::string name = item->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool ours = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                      name.end(), [](unsigned char c) { return std::isalnum(c); });
        if (ours && item->is_regular_file(error))
            ::unlink(item->path().c_str());
    }
}

} // namespace

TFileResult TAtomicFileStore::Replace(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    auto folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    const mode_t mode = hadFile ? (old.st_mode & 07777) : 0666;
    RemoveStaleTemporaries(folder, target);

    TFileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    std::string temporary;
    if (file.Get() < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failure(path, errno);
        // No anonymous files on this file system: a named one from the start.
        temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        file.Reset(::mkostemp(temporary.data(), O_CLOEXEC));
        if (file.Get() < 0)
            return Failure(path, errno);
    }
    auto discard = [&](int error) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return Failure(path, error);
    };

    if (hadFile && ::fchmod(file.Get(), mode) != 0)
        return discard(errno);
    if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0)
        return discard(errno);
    if (temporary.empty() && !LinkTemporary(file.Get(), target, temporary))
        return discard(errno);
    if (::close(file.Release()) != 0)
        return discard(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return discard(errno);

    // The rename itself reaches the disk only with the folder.
    TFileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
    return {};
}
