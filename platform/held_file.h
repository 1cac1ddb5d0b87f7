// Files that one process holds for as long as it runs: an advisory lock
// (flock) on the open file tells every other process that takes the same
// care that the file is in use. The system drops the lock when the file is
// closed or the process ends, however it ends, so a lock is never left
// behind by a crash.
#pragma once

#include <cstdio>
#include <string>

enum class HoldOutcome {
  HELD,            // the file is open, locked and emptied
  HELD_ELSEWHERE,  // a live process holds it: left as it was
  IN_THE_WAY,      // something that is no writable regular file has the name
  CANNOT_CREATE,   // there is no such file, and none can be made there
};

struct HeldFile {
  HoldOutcome outcome = HoldOutcome::CANNOT_CREATE;
  std::FILE* stream = nullptr;  // open for writing when HELD; fclose drops the lock
};

// Opens the file for writing, creating it when missing, and locks it without
// waiting; only once the lock is taken is it emptied, so a file that
// another process holds is never cut short. A name that is anything but a
// regular file (a directory, a FIFO, a device) is not written, nor waited
// for.
HeldFile hold_file(const std::string& path);

// What hold_file would find, without creating, changing or locking
// anything beyond a moment's shared lock: HELD when the file could be held.
HoldOutcome probe_file(const std::string& path);

// Whether make_private_directories would succeed, found without making
// anything: the nearest part of the path that exists is a directory that
// takes new entries.
bool private_directories_possible(const std::string& path);

// Makes the directory and its missing parents, each new one readable and
// writable by the user alone; true when the directory exists afterwards.
bool make_private_directories(const std::string& path);
