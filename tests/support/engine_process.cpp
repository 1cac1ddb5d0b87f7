/*
 * Runs a program as a child process, feeds it prepared input and hands back its exit status and
 * what it wrote to each output stream. Input and both outputs go through temporary files, not
 * pipes, so the parent can wait for the child first and read afterwards without a full pipe
 * blocking either one. Engine runs take the same path, in a fresh directory when the caller names
 * none.
 */
#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// A file that cannot be opened gives the same empty text as an empty one.
std::string read_file(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input, const std::string& working_directory,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
  ProcessResult result;
  char in_path[] = "/tmp/trevask-test-in-XXXXXX";
  char out_path[] = "/tmp/trevask-test-out-XXXXXX";
  char error_path[] = "/tmp/trevask-test-err-XXXXXX";
  const int in_fd = mkstemp(in_path);
  const int out_fd = mkstemp(out_path);
  const int error_fd = mkstemp(error_path);
  if (in_fd < 0 || out_fd < 0 || error_fd < 0) return result;
  if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return result;
  // The child shares this file offset, which the write left at the end; without the rewind it
  // would read end of file at once.
  lseek(in_fd, 0, SEEK_SET);
  const pid_t child = fork();
  if (child == 0) {
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(error_fd, 2);
    // Changed after the fork, so the caller's own environment stays as it was; an empty value
    // removes the variable.
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // The directory changes before execv, so a relative program path is resolved from the new one.
    if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // A child ended by a signal leaves the status at its initial value.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  close(in_fd);
  close(out_fd);
  close(error_fd);
  result.output = read_file(out_path);
  result.errors = read_file(error_path);
  unlink(in_path);
  unlink(out_path);
  unlink(error_path);
  return result;
}

ProcessResult run_engine(const std::string& input, const std::vector<std::string>& arguments,
                         const std::string& working_directory) {
  if (!working_directory.empty()) return run_process(TREVASK_ENGINE_PATH, arguments, input, working_directory);
  // A directory of its own, so that no configuration file or book of the
  // build directory changes what the engine does.
  const std::string scratch = make_scratch_directory();
  ProcessResult result = run_process(TREVASK_ENGINE_PATH, arguments, input, scratch);
  std::filesystem::remove_all(scratch);
  return result;
}

std::string make_scratch_directory() {
  char pattern[] = "/tmp/trevask-test-dir-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made == nullptr ? std::string("/tmp") : std::string(made);
}

// A final newline adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
