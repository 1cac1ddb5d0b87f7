#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

int refuse(FileRefusal* refusal, int error) {
  if (refusal != nullptr) *refusal = {error == ENOENT, std::strerror(error)};
  return -1;
}

int refuse_kind(FileRefusal* refusal, mode_t mode) {
  if (refusal != nullptr) *refusal = {false, std::string("not a regular file: ") + kind_of(mode)};
  return -1;
}

}  // namespace

int open_regular_file(const std::string& path, int flags, FileRefusal* refusal) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return refuse(refusal, errno);
  if (!S_ISREG(status.st_mode)) return refuse_kind(refusal, status.st_mode);
  // O_NONBLOCK: should the name have become a FIFO since, the open still
  // returns at once, and the check below refuses it.
  const int fd = ::open(path.c_str(), (flags & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(refusal, errno);
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(refusal, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return refuse_kind(refusal, status.st_mode);
  }
  // Reads of a regular file never wait anyway; the flag goes so that the
  // descriptor behaves as any other.
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags >= 0) ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  return fd;
}

std::FILE* open_regular_file_for_reading(const std::string& path, std::string* reason) {
  FileRefusal refusal;
  const int fd = open_regular_file(path, O_RDONLY, &refusal);
  if (fd < 0) {
    if (reason != nullptr) *reason = refusal.reason;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "r");
  if (file == nullptr) {
    if (reason != nullptr) *reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}
