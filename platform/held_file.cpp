#include "platform/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

// Whether anything at all has the name, a dangling link included.
bool name_taken(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Takes the lock without waiting; false only when another process holds it.
// A file system without advisory locks gets its file all the same: only
// the protection against a second engine is lost there.
bool lock_unless_held(int fd, int kind) {
  while (::flock(fd, kind | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// The permissions pass (and never stop root); whether the directory really
// takes a new file, a removed one or one of the system's for instance, is
// asked by making a file without a name, which vanishes when closed. A file
// system that cannot make such files is taken at its permissions' word.
bool can_make_file_in(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
}

}  // namespace

HeldFile hold_file(const std::string& path) {
  HeldFile held;
  // Without blocking: a FIFO with that name must not stop the engine.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    held.outcome = name_taken(path) ? HoldOutcome::IN_THE_WAY : HoldOutcome::CANNOT_CREATE;
    return held;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    held.outcome = HoldOutcome::IN_THE_WAY;
    return held;
  }
  if (!lock_unless_held(fd, LOCK_EX)) {
    ::close(fd);
    held.outcome = HoldOutcome::HELD_ELSEWHERE;
    return held;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    held.outcome = HoldOutcome::IN_THE_WAY;
    return held;
  }
  held.stream = ::fdopen(fd, "w");
  if (held.stream == nullptr) {
    ::close(fd);
    held.outcome = HoldOutcome::IN_THE_WAY;
    return held;
  }
  held.outcome = HoldOutcome::HELD;
  return held;
}

HoldOutcome probe_file(const std::string& path) {
  if (!name_taken(path)) {
    // A name whose directory is missing or cannot be written is no place
    // for a new file.
    struct stat directory;
    const std::string parent = directory_of(path);
    if (::stat(parent.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) return HoldOutcome::CANNOT_CREATE;
    if (::access(parent.c_str(), W_OK) != 0) return HoldOutcome::CANNOT_CREATE;
    return can_make_file_in(parent) ? HoldOutcome::HELD : HoldOutcome::CANNOT_CREATE;
  }
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(path.c_str(), W_OK) != 0)
    return HoldOutcome::IN_THE_WAY;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return HoldOutcome::HELD;  // writable but unreadable: nothing tells a holder
  const bool free = lock_unless_held(fd, LOCK_SH);
  ::close(fd);
  return free ? HoldOutcome::HELD : HoldOutcome::HELD_ELSEWHERE;
}

bool private_directories_possible(const std::string& path) {
  std::filesystem::path existing = std::filesystem::path(path).lexically_normal();
  struct stat status;
  while (::stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT || !existing.has_relative_path()) return false;
    existing = existing.parent_path();
    if (existing.empty()) existing = ".";
  }
  if (!S_ISDIR(status.st_mode)) return false;
  if (existing == std::filesystem::path(path).lexically_normal()) return true;
  return ::access(existing.c_str(), W_OK) == 0 && can_make_file_in(existing.string());
}

bool make_private_directories(const std::string& path) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : std::filesystem::path(path)) {
    partial /= part;
    if (part.empty() || part == "/") continue;
    struct stat status;
    if (::stat(partial.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return false;
      continue;
    }
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
