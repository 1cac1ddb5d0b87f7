// The engine in a live session, the way an interface drives it: each move is
// written only after the engine's previous "move" line has been read. Under
// the thread sanitizer this shows any state that the command loop reads
// while a search thread may still write it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

class LiveEngine {
 public:
  LiveEngine() {
    int to_engine[2];
    int from_engine[2];
    if (pipe(to_engine) != 0 || pipe(from_engine) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      dup2(to_engine[0], 0);
      dup2(from_engine[1], 1);
      dup2(from_engine[1], 2);  // a sanitizer's report shows in the transcript
      close(to_engine[1]);
      close(from_engine[0]);
      execl(TREVASK_ENGINE_PATH, TREVASK_ENGINE_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_engine[0]);
    close(from_engine[1]);
    input_ = to_engine[1];
    output_ = from_engine[0];
  }

  ~LiveEngine() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  void send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The text of the next line starting with prefix (the prefix removed), or "" when none comes
  // within the timeout.
  std::string await_line(const std::string& prefix, int timeout_ms = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t end;
      while ((end = pending_.find('\n')) != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return "";
    }
  }

  // Ends the input and returns the exit status (-1 when the engine did not exit by itself);
  // what it printed on the way is in transcript().
  int finish() {
    close(input_);
    input_ = -1;
    while (read_some(30000)) {
    }
    int status = 0;
    reaped_ = waitpid(child_, &status, 0) == child_;
    return reaped_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& transcript() const { return transcript_; }

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
    transcript_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t child_ = -1;
  bool reaped_ = false;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string transcript_;
};

// The opponent's move arrives after the search thread has played the engine's
// move and ended: the command loop must not read the side to move before it
// has synchronised with that thread.
TEST(LiveSession, OpponentMovesAfterTheEngineAnswered) {
  LiveEngine engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("e2e4");
  EXPECT_NE(engine.await_line("move "), "");
  // No Black piece reaches f3 in one move, so the knight's move is legal whatever Black played.
  engine.send("g1f3");
  EXPECT_NE(engine.await_line("move "), "");
  engine.send("quit");
  EXPECT_EQ(engine.finish(), 0) << engine.transcript();
  EXPECT_EQ(engine.transcript().find("ThreadSanitizer"), std::string::npos) << engine.transcript();
}

}  // namespace
