/*
 * Checks how console lines are read and how text is echoed in printable form. read_all runs a byte
 * string through an in-memory stream and keeps each line with its too-long flag, so the reader's
 * tests can name exact bytes for line ends, the length limit and NULs. The echo test compares
 * strings directly and needs no stream.
 */
#include "platform/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReadLine {
  std::string line;
  bool too_long;
};

// Every line the reader finds in the bytes, with a limit of 151.
std::vector<ReadLine> read_all(std::string bytes) {
  std::vector<ReadLine> lines;
  // The stream reads from the string's own buffer, so bytes must outlive it. Passing the size lets
  // NULs inside the text through.
  std::FILE* input = fmemopen(bytes.data(), bytes.size(), "r");
  EXPECT_NE(input, nullptr);
  std::string line;
  bool too_long = false;
  while (read_console_line(input, line, 151, too_long)) lines.push_back({line, too_long});
  std::fclose(input);
  return lines;
}

TEST(ReadConsoleLine, LineEndComesOffBeforeTheLimitCounts) {
  const std::string exact(151, 'a');
  const std::string over(152, 'b');
  struct Case {
    const char* name;
    std::string bytes;
    std::string line;
    bool too_long;
  };
  // In the last case only the CR next to the LF belongs to the line end. The other one is
  // character 152, so the line is cut to 151 and flagged.
  const Case cases[] = {
      {"151 and LF", exact + "\n", exact, false},
      {"151 and CR LF", exact + "\r\n", exact, false},
      {"151 and CR at the end of input", exact + "\r", exact, false},
      {"152 and LF", over + "\n", over.substr(0, 151), true},
      {"152 and CR LF", over + "\r\n", over.substr(0, 151), true},
      {"151 and two CRs", exact + "\r\r\n", exact, true},
  };
  for (const Case& c : cases) {
    const std::vector<ReadLine> lines = read_all(c.bytes);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].line, c.line) << c.name;
    EXPECT_EQ(lines[0].too_long, c.too_long) << c.name;
  }
}

TEST(ReadConsoleLine, LineEndsAtItsFirstNul) {
  static const char bytes[] = "quit\0junk\nping 1\0\0\r\n\0\nnext\r\n";
  // The length drops just the literal's own closing NUL; built from the pointer alone, the string
  // would stop after "quit".
  const std::vector<ReadLine> lines = read_all(std::string(bytes, sizeof bytes - 1));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].line, "quit");
  EXPECT_EQ(lines[1].line, "ping 1");
  EXPECT_EQ(lines[2].line, "");
  EXPECT_EQ(lines[3].line, "next");
  for (const ReadLine& l : lines) EXPECT_FALSE(l.too_long);
  // What follows a NUL does not count towards the limit.
  const std::vector<ReadLine> padded = read_all("ok" + std::string(1, '\0') + std::string(300, 'z') + "\n");
  ASSERT_EQ(padded.size(), 1u);
  EXPECT_EQ(padded[0].line, "ok");
  EXPECT_FALSE(padded[0].too_long);
}

TEST(PrintableEcho, ControlBytesAreWrittenInHex) {
  EXPECT_EQ(printable_echo("E2E4"), "E2E4");
  EXPECT_EQ(printable_echo("A\tB"), "A\tB");
  // The length of 10 takes in the final NUL.
  EXPECT_EQ(printable_echo(std::string("X\x01Y\x1b[2J\x7f\r\0", 10)), "X\\x01Y\\x1B[2J\\x7F\\x0D\\x00");
  EXPECT_EQ(printable_echo("caf\xC3\xA9"), "caf\xC3\xA9");  // text beyond ASCII is not a control byte
}

}  // namespace
