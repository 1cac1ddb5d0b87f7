// The engine as a live process: lines are sent to its standard input one by
// one while its standard output is read as it comes, so that tests can
// answer its moves and time its replies.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class InteractiveEngine {
 public:
  // Starts the engine of this build in working_directory with arguments.
  explicit InteractiveEngine(const std::string& working_directory, const std::vector<std::string>& arguments = {});
  // Starts program (a copy of the engine elsewhere) in working_directory,
  // with variables of environment set (an empty value removes one).
  InteractiveEngine(const std::string& program, const std::string& working_directory,
                    const std::vector<std::pair<std::string, std::string>>& environment);
  ~InteractiveEngine();
  InteractiveEngine(const InteractiveEngine&) = delete;
  InteractiveEngine& operator=(const InteractiveEngine&) = delete;

  // Sends one line (a newline is added).
  void send(const std::string& line);
  // Reads lines until one satisfies `accept` or timeout_ms pass; returns the
  // accepted line, or an empty string on time-out or end of output. Every
  // line read is kept in lines().
  std::string read_until(const std::function<bool(const std::string&)>& accept, int32_t timeout_ms);
  std::string read_starting_with(const std::string& prefix, int32_t timeout_ms);
  // Closes the engine's input and waits up to timeout_ms for it to end;
  // returns its exit status, or -1 when it had to be killed.
  int32_t finish(int32_t timeout_ms);
  // Closes the reading end of the engine's output, as an interface that
  // has gone away: the engine's next write finds no reader.
  void close_output();
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void start(const std::string& program, const std::string& working_directory,
             const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment);
  bool next_line(std::string& line, int32_t timeout_ms);

  pid_t pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

// Milliseconds of a steady clock, for measuring reply times.
int64_t now_ms();
