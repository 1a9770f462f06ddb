#include "automation/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/services/file_utils.h"

namespace pelmora::OutputFile {

bool write(const std::string& path, std::string_view bytes, Mode mode, std::string* error) {
    auto fail = [&](std::string reason) {
        *error = std::move(reason);
        return false;
    };
    // O_TRUNC waits for the type check: a device or FIFO must not be touched at all.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                      (mode == Mode::Append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int saved = errno;
        // A FIFO with no reader and a socket refuse a non-blocking open for writing.
        struct stat info {};
        if (saved == ENXIO && ::stat(path.c_str(), &info) == 0)
            return fail(eng::FileUtils::fileTypeName(info.st_mode) +
                        (S_ISFIFO(info.st_mode) ? " with no reader" : "") +
                        ", not a regular file or a terminal");
        return fail(std::strerror(saved));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    const bool regular = S_ISREG(info.st_mode);
    if (!regular && !::isatty(fd)) {
        ::close(fd);
        return fail(eng::FileUtils::fileTypeName(info.st_mode) +
                    ", not a regular file or a terminal");
    }
    if (regular && mode == Mode::Replace && ::ftruncate(fd, 0) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    // A terminal may take its time; only the open had to be quick.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            return fail(n < 0 ? std::strerror(saved) : "nothing was written");
        }
        done += static_cast<size_t>(n);
    }
    // A full disk or a quota may show only here.
    if (::close(fd) != 0) return fail(std::strerror(errno));
    return true;
}

}  // namespace pelmora::OutputFile
