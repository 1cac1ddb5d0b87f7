// Runs the engine as a separate process with the given standard input and
// collects its standard output and exit status, so that tests exercise the
// real streams.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  std::string output;
  std::string errors;  // standard error
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

// Runs program with arguments in working_directory (empty: the current one),
// feeding input on standard input. Variables of environment are set (or,
// with an empty value, removed) for the program alone.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input, const std::string& working_directory = "",
                          const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs the engine binary of this build, in working_directory or, when none
// is given, in a fresh empty directory removed afterwards.
ProcessResult run_engine(const std::string& input, const std::vector<std::string>& arguments = {},
                         const std::string& working_directory = "");

// The whole content of a file, bytes as they are; empty when it cannot be
// read.
std::string read_file(const std::string& path);

// A new empty directory under /tmp; the caller removes it.
std::string make_scratch_directory();

// Splits text into lines without their newlines.
std::vector<std::string> split_lines(const std::string& text);
