#include "src/os/readaccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

// For a privileged caller, whom POSIX lets read anything: the permission bits that would apply
// to it as to anyone, the owner's, the group's or everyone's. (Everyone else POSIX checked.)
bool PermitsReading(const struct stat& st) {
    if (::geteuid() != 0) return true;
    if (st.st_uid == ::geteuid()) return (st.st_mode & S_IRUSR) != 0;
    if (st.st_gid == ::getegid()) return (st.st_mode & S_IRGRP) != 0;
    return (st.st_mode & S_IROTH) != 0;
}

} // namespace

int OpenForReading(const char* nativePath) {
    if (!nativePath || !*nativePath) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(nativePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int refusal = 0;
    if (::fstat(fd, &st) != 0)
        refusal = errno;
    else if (!S_ISDIR(st.st_mode) && !PermitsReading(st))
        refusal = EACCES;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        // A file system without locks holds no file back.
        refusal = errno == EWOULDBLOCK ? EBUSY : 0;
    else
        ::flock(fd, LOCK_UN);
    if (refusal != 0) {
        ::close(fd);
        errno = refusal;
        return -1;
    }
    // Reads block as usual from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace host
