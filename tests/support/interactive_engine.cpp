/*
 * Holds a conversation with a child process over two pipes, one for its input and one for its
 * output. Bytes read collect in pending_ until a newline completes a line, which next_line cuts
 * off and records in lines_; the other reading methods all go through it. A descriptor or pid_ of
 * -1 means closed or already reaped, which lets send, finish and the destructor be called in any
 * state.
 */
#include "tests/support/interactive_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

InteractiveEngine::InteractiveEngine(const std::string& working_directory, const std::vector<std::string>& arguments) {
  start(TREVASK_ENGINE_PATH, working_directory, arguments, {});
}

InteractiveEngine::InteractiveEngine(const std::string& program, const std::string& working_directory,
                                     const std::vector<std::pair<std::string, std::string>>& environment) {
  start(program, working_directory, {}, environment);
}

void InteractiveEngine::start(const std::string& program, const std::string& working_directory,
                              const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment) {
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, 2);
    // The child must drop its copy of the writing end, or it would never see the end of its input
    // when finish closes the parent's.
    close(in_pipe[1]);
    close(out_pipe[0]);
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    if (chdir(working_directory.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // If the parent kept these two ends, its reads would not see the end of output after the child
  // exits, and its writes would not fail once the child is gone.
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_engine_ = in_pipe[1];
  from_engine_ = out_pipe[0];
  // Writing to a child that has ended would otherwise kill the test process; with the signal
  // ignored, write fails and send closes the pipe. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
}

InteractiveEngine::~InteractiveEngine() {
  if (pid_ > 0) finish(5000);
  if (from_engine_ >= 0) close(from_engine_);
}

void InteractiveEngine::send(const std::string& line) {
  if (to_engine_ < 0) return;
  const std::string text = line + "\n";
  if (write(to_engine_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(to_engine_);
    to_engine_ = -1;
  }
}

// Buffered lines are handed out before the deadline is checked, so even a timeout of 0 returns a
// line that has already arrived.
bool InteractiveEngine::next_line(std::string& line, int32_t timeout_ms) {
  const int64_t deadline = now_ms() + timeout_ms;
  while (true) {
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      lines_.push_back(line);
      return true;
    }
    const int64_t left = deadline - now_ms();
    if (left <= 0 || from_engine_ < 0) return false;
    pollfd p{from_engine_, POLLIN, 0};
    // A time-out and an interrupted poll both go back to the deadline check, which decides whether
    // to wait again.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(from_engine_, buffer, sizeof buffer);
    if (n <= 0) {
      close(from_engine_);
      from_engine_ = -1;
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

// The timeout covers the whole search, not each line: of 1000 ms, a line rejected after 300 leaves
// 700 for the rest.
std::string InteractiveEngine::read_until(const std::function<bool(const std::string&)>& accept, int32_t timeout_ms) {
  const int64_t deadline = now_ms() + timeout_ms;
  std::string line;
  while (next_line(line, static_cast<int32_t>(deadline - now_ms() > 0 ? deadline - now_ms() : 0)))
    if (accept(line)) return line;
  return "";
}

std::string InteractiveEngine::read_starting_with(const std::string& prefix, int32_t timeout_ms) {
  return read_until([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, timeout_ms);
}

void InteractiveEngine::close_output() {
  if (from_engine_ >= 0) close(from_engine_);
  from_engine_ = -1;
}

int32_t InteractiveEngine::finish(int32_t timeout_ms) {
  if (to_engine_ >= 0) {
    close(to_engine_);
    to_engine_ = -1;
  }
  if (pid_ <= 0) return -1;
  const int64_t deadline = now_ms() + timeout_ms;
  int status = 0;
  std::string ignored;
  // Output is read while waiting, because a child blocked on a full pipe could never exit. The 20
  // ms read also spaces out the checks for its end.
  while (now_ms() < deadline) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // Keep what it printed last.
      while (next_line(ignored, 50)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    next_line(ignored, 20);
  }
  // SIGKILL cannot be caught or ignored, so the blocking waitpid that reaps the child will return.
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}
