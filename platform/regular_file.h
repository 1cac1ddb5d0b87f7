// Opening a file the engine reads. Every such file is named by a user (the
// configuration, a book, a position or game file), and a name may be a FIFO
// or a device: opening one for reading can wait for ever for a writer, and
// reading one may never end. Only regular files are opened, without ever
// blocking; anything else is refused with its reason in words, as a missing
// file is.
#pragma once

#include <cstdio>
#include <string>

// Why a file was not opened: the system's words for a file that cannot be
// opened ("No such file or directory", "Permission denied"), or "not a
// regular file: a FIFO" (a directory, a character device, ...).
struct FileRefusal {
  bool missing = false;  // there is no file of that name
  std::string reason;
};

// Opens the regular file `path` with the access mode of flags (O_RDONLY or
// O_RDWR), close-on-exec. Returns the descriptor, or -1 with the refusal in
// *refusal (when not null). The file's kind is checked before it is opened,
// so that a device is never opened at all, and again on the open
// descriptor, so that a file swapped in between is refused too.
int open_regular_file(const std::string& path, int flags, FileRefusal* refusal = nullptr);

// The same for reading as a stream; nullptr when refused, with the reason
// in *reason (when not null).
std::FILE* open_regular_file_for_reading(const std::string& path, std::string* reason = nullptr);
