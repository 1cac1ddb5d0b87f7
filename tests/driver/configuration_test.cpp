/*
 * Checks how the start-up settings are built and where they end up. Configuration text is parsed
 * into a StartupSettings, and tables of cases compare its fields and its list of problems;
 * command-line options are then read over the same kind of object, where they replace what the
 * file gave. The command-line and tablebase tests also change process-wide state (game, tb_ready
 * and the shared test engine) and put it back when they finish. Expected messages are compared
 * word for word, so new wording in the driver must be repeated here.
 */
#include "driver/configuration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/setup.h"
#include "driver/startup.h"
#include "driver/startup_report.h"
#include "platform/system_memory.h"
#include "platform/tablebase.h"
#include "search/transposition.h"
#include "tests/support/game_helpers.h"

namespace {

// The text is taken by value because the stream reads from this copy, which must be writable and
// outlive it. EXPECT is used since gtest's ASSERT macros need a function returning void.
StartupSettings configured(std::string text) {
  StartupSettings settings;
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  EXPECT_NE(file, nullptr);
  read_configuration(file, settings);
  std::fclose(file);
  return settings;
}

TEST(Configuration, KeysValuesAndComments) {
  struct Case {
    const char* name;
    std::string text;
    int32_t exponent;
    std::string tb_path;
    int32_t draw_score;
    int32_t cache_bytes;
  };
  // The draw score is NULLEVAL times 400, truncated: 0.25 gives 100, and -0.0049 gives -1.96, kept
  // as -1. TB_CACHE_SIZE counts megabytes and is stored in bytes, so 5000 leaves the 32-bit range
  // and saturates. A key matches when it begins with a known one: HASHTABLESIZE sets HASHTABLE,
  // while the shorter HASH is unknown. In HASHTABLE==22 the value is '=22', which does not start
  // with a number and gives 0.
  const Case cases[] = {
      {"example", "; engine settings\nHASHTABLE = 22\nTABLEBASE = C:\\TB\nNULLEVAL=0.25\nTB_CACHE_SIZE=16\n",
       22, "C:\\TB", 100, 16 * 1048576},
      {"lower-case keys", "hashtable=22\nnullEval=1\ntb_cache_size=2\ntablebase=/tb\n", 22, "/tb", 400,
       2 * 1048576},
      {"only the key's length is compared", "HASHTABLESIZE=22\n", 22, "", 0, 0},
      {"comments after blanks and tabs", "  \t; HASHTABLE=22\n\t;NULLEVAL=1\n", 0, "", 0, 0},
      {"leading blanks before a key", " \t HASHTABLE=20\n", 20, "", 0, 0},
      {"no '=': ignored", "HASHTABLE 22\nNULLEVAL\n", 0, "", 0, 0},
      {"unknown keys", "HASH=22\nTB=/x\n", 0, "", 0, 0},
      {"value after the first '='", "HASHTABLE==22\nTABLEBASE= \t/a=b\n", 0, "/a=b", 0, 0},
      {"directory keeps its trailing characters", "TABLEBASE=/a;/b, \t\n", 0, "/a;/b, \t", 0, 0},
      {"no newline at the end of the file", "TABLEBASE=/tb", 0, "/tb", 0, 0},
      {"later lines win", "HASHTABLE=22\nHASHTABLE=19\n", 19, "", 0, 0},
      {"numbers stop at the first other character", "HASHTABLE= +23xyz\nTB_CACHE_SIZE=-3\n", 23, "", 0,
       -3 * 1048576},
      {"NULLEVAL -0.5", "NULLEVAL=-0.5\n", 0, "", -200, 0},
      {"NULLEVAL truncates toward zero", "NULLEVAL=-0.0049\n", 0, "", -1, 0},
      {"NULLEVAL fraction without integer part", "NULLEVAL=.5\n", 0, "", 200, 0},
      {"NULLEVAL exponent", "NULLEVAL=25e-2\n", 0, "", 100, 0},
      {"NULLEVAL without digits", "NULLEVAL=abc\n", 0, "", 0, 0},
      {"NULLEVAL hexadecimal and NaN forms are not numbers", "NULLEVAL=0x10\n", 0, "", 0, 0},
      {"NULLEVAL nan", "NULLEVAL=nan\n", 0, "", 0, 0},
      {"NULLEVAL beyond 32 bits saturates", "NULLEVAL=1e400\n", 0, "", INT32_MAX, 0},
      {"TB_CACHE_SIZE beyond 32 bits saturates", "TB_CACHE_SIZE=5000\n", 0, "", 0, INT32_MAX},
      {"TB_CACHE_SIZE below saturates", "TB_CACHE_SIZE=-99999999999\n", 0, "", 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    const StartupSettings s = configured(c.text);
    EXPECT_EQ(s.table_exponent, c.exponent) << c.name;
    EXPECT_EQ(s.tb_path, c.tb_path) << c.name;
    EXPECT_EQ(s.draw_score, c.draw_score) << c.name;
    EXPECT_EQ(s.tb_cache_bytes, c.cache_bytes) << c.name;
    EXPECT_EQ(s.tb_path_refusal, "") << c.name;
  }
}

TEST(Configuration, ThreadsAreBoundedToOneToSixtyFour) {
  struct Case {
    std::string text;
    int32_t threads;
  };
  const Case cases[] = {
      {"", 1},          {"THREADS=4\n", 4},   {"threads = 64\n", 64}, {"THREADS=65\n", 64},
      {"THREADS=0\n", 1}, {"THREADS=-3\n", 1}, {"THREADS=abc\n", 1},  {"THREADS=99999999999\n", 64},
  };
  for (const Case& c : cases) EXPECT_EQ(configured(c.text).threads, c.threads) << c.text;
}

TEST(Configuration, BookAndUciOwnBook) {
  struct Case {
    std::string text;
    bool book_given;
    std::string book;
    bool uci_own_book;
    std::vector<std::string> problems;
  };
  // With BOOK= this makes 135 characters: a first piece of 126 and a second of 9, the nine letters
  // quoted in the last problem.
  const std::string long_name(130, 'b');
  // book_given is kept apart from book, since BOOK with an empty value is not the same as having
  // no BOOK line. Trailing blanks and a carriage return are cut from the name, whereas TABLEBASE
  // keeps its trailing blanks. A UCI_OWNBOOK value other than 0 or 1 is reported and not applied.
  const Case cases[] = {
      {"", false, "", false, {}},
      {"BOOK = my book.bin \r\n", true, "my book.bin", false, {}},
      {"book=\t/books/gnu.bin\n", true, "/books/gnu.bin", false, {}},
      {"BOOK =\n", true, "", false, {}},  // no book at all
      {"BOOKFILE=a.bin\n", true, "a.bin", false, {}},  // only the key's length is compared
      {"BOOK=a.bin\nBOOK=b.bin\n", true, "b.bin", false, {}},
      {"UCI_OWNBOOK = 1\n", false, "", true, {}},
      {"uci_ownbook=1\nUCI_OWNBOOK=0\n", false, "", false, {}},
      {"UCI_OWNBOOK=yes\nUCI_OWNBOOK=2\n",
       false,
       "",
       false,
       {"line 1: UCI_OWNBOOK: 'yes' is neither 0 nor 1: ignored", "line 2: UCI_OWNBOOK: '2' is neither 0 nor 1: ignored"}},
      // A cut name would name the wrong file.
      {"BOOK=" + long_name + "\n",
       false,
       "",
       false,
       {"line 1: longer than 126 characters: each piece of 126 is read as a line of its own",
        "line 1: BOOK line longer than 126 characters: ignored", "line 1: 'bbbbbbbbb' has no '=': ignored"}},
  };
  for (const Case& c : cases) {
    const StartupSettings s = configured(c.text);
    EXPECT_EQ(s.book_given, c.book_given) << c.text;
    EXPECT_EQ(s.book, c.book) << c.text;
    EXPECT_EQ(s.book_given_by, c.book_given ? "BOOK" : "") << c.text;
    EXPECT_EQ(s.uci_own_book, c.uci_own_book) << c.text;
    EXPECT_EQ(s.configuration_problems, c.problems) << c.text;
  }
  // -b overrides, and names no book when empty.
  StartupSettings s = configured("BOOK=a.bin\n");
  EXPECT_TRUE(read_setting_option("-bother.bin", s));
  EXPECT_EQ(s.book, "other.bin");
  EXPECT_EQ(s.book_given_by, "-b");
  EXPECT_TRUE(read_setting_option("-b", s));
  EXPECT_EQ(s.book, "");
}

TEST(Configuration, LinesThatCannotBeUsedAreCollectedWithTheirNumbers) {
  struct Case {
    std::string text;
    std::vector<std::string> problems;
  };
  const std::string long_comment = "; " + std::string(130, 'x') + "\n";
  const Case cases[] = {
      {"; fine\n\n  \t\nHASHTABLE=22\r\nTABLEBASE=\nNULLEVAL=-.5\nTB_CACHE_SIZE=4\nTHREADS=2\n", {}},
      {"HASH=22\nTB=/x\n", {"line 1: unknown key 'HASH': ignored", "line 2: unknown key 'TB': ignored"}},
      {"\nHASHTABLE 22\r\n", {"line 2: 'HASHTABLE 22' has no '=': ignored"}},
      {"HASHTABLE=x\nNULLEVAL= abc\nTB_CACHE_SIZE=\n",
       {"line 1: HASHTABLE: 'x' is not a number: 0 taken", "line 2: NULLEVAL: 'abc' is not a number: 0 taken",
        "line 3: TB_CACHE_SIZE: '' is not a number: 0 taken"}},
      {"THREADS=65\nTHREADS=none\n",
       {"line 1: THREADS 65 outside 1..64: 64 taken", "line 2: THREADS: 'none' is not a number: 1 taken"}},
      {"KEY\x01=1\n", {"line 1: unknown key 'KEY\\x01': ignored"}},
      // A long line is read in pieces: the second piece of the comment is a
      // line of its own, without '='.
      {long_comment + "HASHTABLE=20\n",
       {"line 1: longer than 126 characters: each piece of 126 is read as a line of its own",
        "line 1: 'xxxxxx' has no '=': ignored"}},
      {"TABLEBASE=" + std::string(130, 'd') + "\n",
       {"line 1: longer than 126 characters: each piece of 126 is read as a line of its own",
        "line 1: TABLEBASE line longer than 126 characters: tablebases not used", "line 1: 'dddddddddddddd' has no '=': ignored"}},
  };
  for (const Case& c : cases) EXPECT_EQ(configured(c.text).configuration_problems, c.problems) << c.text;
}

TEST(Configuration, LongLinesArriveInPiecesOf126Characters) {
  // The second piece of a long line is a line of its own.
  const StartupSettings s = configured("; " + std::string(124, 'x') + "HASHTABLE=23\n");
  EXPECT_EQ(s.table_exponent, 23);
  // Here the key with its '=' and 116 blanks fill the piece. The 22 falls into the next one, so
  // the value is blank and the exponent 0.
  const StartupSettings t = configured("HASHTABLE=" + std::string(116, ' ') + "22\n");
  EXPECT_EQ(t.table_exponent, 0);
}

TEST(Configuration, TablebaseLineLongerThanAPieceIsRefused) {
  const std::string fits = "TABLEBASE=" + std::string(116, 'd');  // 126 characters
  StartupSettings s = configured(fits + "\n");
  EXPECT_EQ(s.tb_path, std::string(116, 'd'));
  EXPECT_EQ(s.tb_path_refusal, "");
  // A full piece that stops at the end of the file is complete, not cut, even without a newline.
  s = configured(fits);
  EXPECT_EQ(s.tb_path, std::string(116, 'd'));

  // One character more. The refusal also drops the directory set earlier, so neither the older
  // path nor the cut one is left in use.
  s = configured("TABLEBASE=/first\n" + fits + "e\n");
  EXPECT_EQ(s.tb_path, "");
  EXPECT_EQ(s.tb_path_refusal,
            "TABLEBASE line of trevask.cfg longer than 126 characters: tablebases not used\n");
  // A later directory that fits is taken.
  s = configured(fits + "e\nTABLEBASE=/tb\n");
  EXPECT_EQ(s.tb_path, "/tb");
  EXPECT_EQ(s.tb_path_refusal, "");
}

TEST(Configuration, MissingFileKeepsTheDefaults) {
  StartupSettings s;
  // Differs from the default, which shows that a failed open leaves the settings alone.
  s.table_exponent = 7;
  EXPECT_FALSE(read_configuration_file("/nonexistent/trevask.cfg", s));
  EXPECT_EQ(s.table_exponent, 7);
  EXPECT_EQ(s.tb_path, "");
  EXPECT_EQ(s.draw_score, 0);
  EXPECT_EQ(s.tb_cache_bytes, 0);
}

TEST(Configuration, NamedFile) {
  char path[] = "/tmp/trevask-cfg-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "HASHTABLE=22\r\nNULLEVAL=0.25\n";
  ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
  close(fd);
  StartupSettings s;
  EXPECT_TRUE(read_configuration_file(path, s));
  EXPECT_EQ(s.table_exponent, 22);
  EXPECT_EQ(s.draw_score, 100);
  std::remove(path);
}

TEST(Configuration, ShippedExampleReadsAsItsCommentsSay) {
  StartupSettings s;
  // The macro must be a string literal for it to join with the file name. A value changed in the
  // shipped example must be changed below too.
  ASSERT_TRUE(read_configuration_file(TREVASK_SOURCE_DIR "/trevask.cfg.example", s));
  EXPECT_EQ(s.table_exponent, 22);
  EXPECT_EQ(s.tb_path, "/usr/share/gaviotatb/gtb4");
  EXPECT_EQ(s.tb_path_refusal, "");
  EXPECT_EQ(s.tb_cache_bytes, 16 * 1048576);
  EXPECT_EQ(s.draw_score, 0);
  EXPECT_EQ(s.threads, 1);
  // The book lines are examples, commented out.
  EXPECT_FALSE(s.book_given);
  EXPECT_FALSE(s.uci_own_book);
  EXPECT_EQ(s.configuration_problems, std::vector<std::string>{});
}

// The settings report (trevask --help, trevask-dev config) gives the table
// that HASHTABLE asks for, with the size of its 16-byte entries.
TEST(Configuration, TheSettingsReportGivesTheTableAsked) {
  const uint64_t memory = physical_memory_bytes();
  // 2^31 entries of 16 bytes are 2^35 bytes, or 32768 MB. The note is expected only when the
  // memory size is known, that is not 0, and below that amount, so the expected text depends on
  // the machine running the test.
  const std::string beyond_this_machine =
      memory != 0 && memory < (uint64_t{1} << 35)
          ? " (more than this machine's " + std::to_string(memory >> 20) + " MB: a smaller table is made)"
          : "";
  // 12 is taken as 21, the value used when nothing is set, while -h20 further down really makes
  // 2^20 entries: too small a value falls back to the default, not to the nearest bound. Too large
  // a value is lowered to 31.
  const struct {
    int32_t exponent;
    std::string line;
  } cases[] = {
      {0, "  HASHTABLE      not set, taken as 21: 2^21 entries of 16 bytes, 32 MB\n"},
      {12, "  HASHTABLE      12, taken as 21: 2^21 entries of 16 bytes, 32 MB\n"},
      {22, "  HASHTABLE      22: 2^22 entries of 16 bytes, 64 MB\n"},
      {40, "  HASHTABLE      40, taken as 31: 2^31 entries of 16 bytes, 32768 MB" + beyond_this_machine + "\n"},
  };
  for (const auto& c : cases) {
    StartupSettings s;
    s.table_exponent = c.exponent;
    const std::string report = describe_settings(s);
    EXPECT_NE(report.find(c.line), std::string::npos) << c.exponent << "\n" << report;
  }
}

TEST(TablebaseCache, BoundedToOneToSixtyFourMegabytes) {
  // The argument is in bytes. A setting of -1 arrives as -1048576 and is raised to 1 MB; 500 and
  // 5000, the latter already saturated on reading, both come down to 64 MB, or 67108864 bytes.
  EXPECT_EQ(tablebase_cache_size(0), 1048576);
  EXPECT_EQ(tablebase_cache_size(configured("").tb_cache_bytes), 1048576);
  EXPECT_EQ(tablebase_cache_size(configured("TB_CACHE_SIZE=0\n").tb_cache_bytes), 1048576);
  EXPECT_EQ(tablebase_cache_size(configured("TB_CACHE_SIZE=500\n").tb_cache_bytes), 67108864);
  EXPECT_EQ(tablebase_cache_size(configured("TB_CACHE_SIZE=16\n").tb_cache_bytes), 16777216);
  EXPECT_EQ(tablebase_cache_size(configured("TB_CACHE_SIZE=5000\n").tb_cache_bytes), 67108864);
  EXPECT_EQ(tablebase_cache_size(configured("TB_CACHE_SIZE=-1\n").tb_cache_bytes), 1048576);
}

TEST(TablebaseInit, RefusedDirectoryLeavesTheTablebasesUnused) {
  StartupSettings s;
  s.tb_path_refusal = "-d directory longer than 259 characters: tablebases not used\n";
  ::testing::internal::CaptureStdout();
  // Prints the refusal unchanged and leaves tb_ready at 0, while settings with neither a refusal
  // nor a directory still bring it to 1.
  init_tablebases(s);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), s.tb_path_refusal);
  EXPECT_EQ(tb_ready, 0);
  s.tb_path_refusal.clear();
  init_tablebases(s);
  EXPECT_EQ(tb_ready, 1);
  // tb_ready is global, so the tables are released and the flag cleared for the tests that follow.
  tb_release();
  tb_ready = 0;
}

// The command line, read in this process. It allocates the table, so each
// test gives the process its table of the default size back.
class CommandLine : public ::testing::Test {
 protected:
  // Runs after a failed test too. The options write into the global game, so both times go back to
  // 60, which the test of refused times expects, and a new game replaces the loaded position.
  void TearDown() override {
    game.target_time = game.max_time = 60;
    test_engine().allocate_tables(0);
    start_new_game();
  }
  CommandLineOutcome read(std::vector<std::string> arguments, StartupSettings& settings,
                          std::string* output = nullptr) {
    arguments.insert(arguments.begin(), "trevask");
    // The pointers are taken after the program name is inserted, since inserting may move the
    // strings. The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    const CommandLineOutcome outcome = read_command_line(static_cast<int>(arguments.size()), argv.data(), settings, test_engine());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    if (output != nullptr) *output = printed;
    return outcome;
  }
  std::string temp_file(const std::string& contents) {
    char path[] = "/tmp/trevask-cmd-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(fd);
    files_.push_back(path);
    return path;
  }
  ~CommandLine() override {
    for (const std::string& f : files_) std::remove(f.c_str());
  }

 private:
  std::vector<std::string> files_;
};

TEST_F(CommandLine, OptionsOverrideTheConfigurationAndOthersAreIgnored) {
  StartupSettings s = configured("HASHTABLE=22\nTABLEBASE=/cfg\n");
  std::string output;
  const CommandLineOutcome outcome =
      read({"-h20", "-d/opt/tb;/usr/share/gaviotatb/gtb4", "-t5", "file", "-", "-x", "-D/nope"}, s, &output);
  // -1 means that the program goes on; the tests with unusable files expect 1 instead.
  EXPECT_EQ(outcome.exit_status, -1);
  EXPECT_FALSE(outcome.analyse);
  EXPECT_EQ(output, "");
  EXPECT_EQ(s.table_exponent, 20);
  // The mask is the number of entries less one, so this shows that the option's 20 was used and
  // not the file's 22.
  EXPECT_EQ(test_engine().shared.tt.mask(), (1u << 20) - 1);
  EXPECT_EQ(s.tb_path, "/opt/tb;/usr/share/gaviotatb/gtb4");
  // The -t value is stored times ten: 5 gives 50.
  EXPECT_EQ(game.target_time, 50);
  EXPECT_EQ(game.max_time, 50);
}

TEST_F(CommandLine, TimeOfZeroOrLessIsRefusedAndIgnored) {
  // Text without a number is treated like zero, so all four print the same message and the time
  // stays at 60.
  for (const char* option : {"-t0", "-t-5", "-tabc", "-t"}) {
    StartupSettings s;
    std::string output;
    const CommandLineOutcome outcome = read({option}, s, &output);
    EXPECT_EQ(output, "temps??\n") << option;
    EXPECT_EQ(outcome.exit_status, -1) << option;
    EXPECT_EQ(game.target_time, 60) << option;
  }
}

TEST_F(CommandLine, DirectoryLongerThan259CharactersIsRefused) {
  StartupSettings s;
  read({"-d" + std::string(259, 'a')}, s);
  EXPECT_EQ(s.tb_path, std::string(259, 'a'));
  EXPECT_EQ(s.tb_path_refusal, "");
  // The same settings are read again: the refusal also clears the directory accepted above.
  read({"-d" + std::string(260, 'b')}, s);
  EXPECT_EQ(s.tb_path, "");
  EXPECT_EQ(s.tb_path_refusal, "-d directory longer than 259 characters: tablebases not used\n");
  read({"-d" + std::string(260, 'b'), "-d/tb"}, s);
  EXPECT_EQ(s.tb_path, "/tb");
  EXPECT_EQ(s.tb_path_refusal, "");
}

TEST_F(CommandLine, PositionFileSetsTheAnalyseMode) {
  // Pieces after the b line are White's and those after n are Black's, r being the king and p a
  // pawn, as the FEN below shows.
  const std::string position = temp_file("b\nre1\npe2\nn\nre8\n");
  StartupSettings s;
  std::string output;
  CommandLineOutcome outcome = read({"-p" + position, "-t10"}, s, &output);
  EXPECT_EQ(outcome.exit_status, -1);
  EXPECT_TRUE(outcome.analyse);
  EXPECT_EQ(output, "");
  EXPECT_EQ(write_fen(game), "4k3/8/8/8/8/8/4P3/4K3/ w - -");
  EXPECT_EQ(game.target_time, 100);

  outcome = read({"-p/nonexistent/trevask.pos", "-t10"}, s, &output);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(output, "fichier??\n");
  EXPECT_EQ(game.target_time, 100);  // the options after it are not read
}

TEST_F(CommandLine, GameFileAllocatesTheTableAtOnceAndNotAgain) {
  const std::string moves = temp_file("1. e2e4 e7e5\n");
  StartupSettings s;
  std::string output;
  CommandLineOutcome outcome = read({"-h20", "-f" + moves, "-h23"}, s, &output);
  EXPECT_EQ(outcome.exit_status, -1);
  EXPECT_TRUE(outcome.analyse);
  EXPECT_EQ(output, "");
  // Two half-moves leave last_ply at 1: it is the index of the last one, counted from 0.
  EXPECT_EQ(game.last_ply, 1);
  EXPECT_EQ(test_engine().shared.tt.mask(), (1u << 20) - 1);  // the -h after -f has no effect

  // A file that opens but holds an illegal move ends like a missing one, with the same message and
  // exit status.
  const std::string illegal = temp_file("e2e5\n");
  for (const std::string& bad : {std::string("/nonexistent/trevask.pgn"), illegal}) {
    outcome = read({"-f" + bad}, s, &output);
    EXPECT_EQ(outcome.exit_status, 1) << bad;
    EXPECT_EQ(output, "fichier??\n") << bad;
  }
}

}  // namespace
