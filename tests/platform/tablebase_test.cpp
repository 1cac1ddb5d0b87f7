/*
 * Checks the endgame tablebase probe against real 3-man tables and positions with known results.
 * place turns a FEN placement into the shared inputs, and probe hands them to tb_probe without an
 * en passant square (-1). The answer is a mate distance folded into a score, 0 for a draw or
 * TB_UNKNOWN. The tables and the cache are global state: a probe answers only after both
 * tb_init_paths and tb_init_cache, and each test is written to leave everything released for the
 * next.
 */
#include "platform/tablebase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The probe's inputs, as the tests fill them.
TablebaseInputs inputs;

// Debian's gaviotatb package: the 3-man tables, one directory per
// compression scheme (gtb1 .. gtb4).
const std::string TABLES = "/usr/share/gaviotatb";
std::string scheme_dir(int scheme) { return TABLES + "/gtb" + std::to_string(scheme); }

constexpr size_t ONE_MB = 1048576;

// Fills the inputs' counts and squares from the placement field of a FEN
// ("4k3/8/8/8/8/8/8/3QK3": rank 8 first, upper case White).
void place(const char* placement) {
  for (int32_t& count : inputs.counts) count = 0;
  // -1 marks an empty slot, so nothing of the previous position stays behind.
  for (auto& list : inputs.squares)
    for (int32_t& square : list) square = -1;
  // A FEN starts at rank 8, so the rank counts down from 7. Squares run from a1 = 0 to h8 = 63; a
  // king on e8 becomes 7 * 8 + 4 = 60.
  int32_t rank = 7;
  int32_t file = 0;
  for (const char* c = placement; *c != '\0'; ++c) {
    if (*c == '/') {
      --rank;
      file = 0;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(*c))) {
      file += *c - '0';
      continue;
    }
    const int32_t side = std::isupper(static_cast<unsigned char>(*c)) ? 0 : 1;
    const int32_t square = rank * 8 + file++;
    // Count index (pawns, knights, bishops, rooks, queens) and group start.
    int32_t kind = -1;
    // Slot 0 is the king's, then come three slots each for queens (1), rooks (4), bishops (7) and
    // knights (10), with pawns from 13. The count index runs the other way, from pawns 0 to queens
    // 4.
    int32_t first = 0;
    switch (std::toupper(static_cast<unsigned char>(*c))) {
      // The king has a fixed slot and no count, so continue goes straight to the next character of
      // the placement.
      case 'K': inputs.squares[side][0] = square; continue;
      case 'Q': kind = 4; first = 1; break;
      case 'R': kind = 3; first = 4; break;
      case 'B': kind = 2; first = 7; break;
      case 'N': kind = 1; first = 10; break;
      case 'P': kind = 0; first = 13; break;
      // FAIL returns from the function it stands in, which is why place must return void.
      default: FAIL() << "bad piece " << *c;
    }
    int32_t& count = inputs.counts[side * TB_COUNTS_PER_SIDE + kind];
    // The count before the increment is the offset in the group: a first white queen goes to slot
    // 1 and a second to slot 2.
    inputs.squares[side][first + count++] = square;
  }
}

int32_t probe(const char* placement, int32_t side) {
  place(placement);
  return tb_probe(side, -1, inputs);
}

// The search's conversion of a kit value r at a node of the given ply.
int32_t search_score(int32_t r, int32_t ply) {
  // Doubling turns moves into half-moves. Mate in one gives r = 32766, and at ply 1 that is 65532
  // - 1 - 32833 = 32698, a mate at ply 2. Being mated in one gives r = -32765, and at ply 1 that
  // is -65530 + 1 + 32832 = -32697, a mate at ply 3. A draw's 0 would take the second branch, so
  // only decisive values may be passed.
  return r > 0 ? 2 * r - ply - 32833 : 2 * r + ply + 32832;
}

class Tablebase : public ::testing::Test {
 protected:
  void SetUp() override {
    tb_release();
    // The result is the largest number of men the tables cover, not how many tables there are.
    ASSERT_EQ(tb_init_paths(scheme_dir(4).c_str()), 3);
    tb_init_cache(ONE_MB);
  }
  void TearDown() override { tb_release(); }
};

constexpr const char* KQK = "4k3/8/8/8/8/8/8/3QK3";  // White Ke1 Qd1, Black Ke8

// Positions whose distance to mate is known: plies until the loser is
// mated, odd when the side to move wins.
struct MateCase {
  const char* placement;
  int32_t side;
  int32_t plies;
  const char* what;
};
const MateCase MATE_CASES[] = {
    {KQK, 0, 15, "KQK, White mates in 8"},
    {KQK, 1, 16, "KQK, Black is mated in 8"},
    {"3qk3/8/8/8/8/8/8/4K3", 1, 15, "KQK with the colours exchanged"},
    {"7k/6Q1/6K1/8/8/8/8/8", 1, 0, "KQK, Black is mated already"},
    {"1k6/8/1K6/8/8/8/8/7R", 0, 1, "KRK, Rh8 mates"},
    {"k7/8/1K6/8/8/8/8/7R", 1, 2, "KRK, Kb8 is forced, then Rh8 mates"},
};

TEST_F(Tablebase, AnswersTheDistanceToMateInMoves) {
  for (const MateCase& c : MATE_CASES) {
    const bool wins = c.plies % 2 == 1;
    // Half-moves round up to moves: 15 and 16 both give 8, and 0 stays 0. A win in 8 is then
    // 32759, a loss in 8 is -32758, and a side already mated gets -32766.
    const int32_t moves = (c.plies + 1) / 2;
    const int32_t expected = wins ? 32767 - moves : moves - 32766;
    EXPECT_EQ(probe(c.placement, c.side), expected) << c.what;
  }
  // The same two values again without the formula above, so a slip in it cannot hide a wrong
  // answer.
  EXPECT_EQ(probe(KQK, 0), 32767 - 8);
  EXPECT_EQ(probe(KQK, 1), 8 - 32766);
}

TEST_F(Tablebase, TheSearchTurnsItsValuesIntoExactMateScores) {
  // A side mated at ply q scores q - 32700, its opponent 32700 - q: a node
  // at ply p whose side to move is mated `plies` half-moves later sees the
  // mate at ply p + plies.
  for (const MateCase& c : MATE_CASES) {
    const int32_t r = probe(c.placement, c.side);
    const bool wins = c.plies % 2 == 1;
    for (int32_t ply = 1; ply <= 39; ++ply) {
      // For KQK with White to move at ply 1 the mate falls at ply 16, so the score must be 32700 -
      // 16 = 32684.
      const int32_t mate_ply = ply + c.plies;
      const int32_t expected = wins ? 32700 - mate_ply : mate_ply - 32700;
      EXPECT_EQ(search_score(r, ply), expected) << c.what << " at ply " << ply;
    }
  }
}

TEST_F(Tablebase, WinsAndLossesStayInTheirRanges) {
  struct Case {
    const char* placement;
    int32_t side;
    int32_t sign;  // +1 the side to move wins, -1 it loses, 0 draw
    const char* what;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/2B1K3", 0, 0, "KBK"},
      {"4k3/8/8/8/8/8/8/1N2K3", 1, 0, "KNK"},
      {"4k3/8/4K3/4P3/8/8/8/8", 0, 1, "KPK, king on the sixth before its pawn, White to move"},
      {"4k3/8/4K3/4P3/8/8/8/8", 1, -1, "the same, Black to move"},
      {"8/8/8/8/4p3/4k3/8/4K3", 1, 1, "the same with the colours exchanged"},
      {"k7/8/1K6/P7/8/8/8/8", 0, 0, "KPK, rook's pawn and the defender in the corner"},
      {"7k/5Q2/6K1/8/8/8/8/8", 1, 0, "KQK, stalemate"},
      {"4k3/8/8/8/8/8/8/4K3", 0, 0, "bare kings"},
      {"6rk/8/8/8/8/8/8/K7", 0, -1, "KRK, White bare"},
  };
  for (const Case& c : cases) {
    const int32_t value = probe(c.placement, c.side);
    if (c.sign > 0) {
      // The limits leave room for mates in up to 126 moves: 32767 - 126 = 32641 for a win and 126
      // - 32766 = -32640 for a loss.
      EXPECT_GT(value, 32640) << c.what;
      EXPECT_LE(value, 32767) << c.what;
    } else if (c.sign < 0) {
      EXPECT_LE(value, -32640) << c.what;
      EXPECT_GE(value, -32766) << c.what;
    } else {
      EXPECT_EQ(value, 0) << c.what;
    }
  }
  // Exchanging the colours changes nothing.
  EXPECT_EQ(probe("4k3/8/4K3/4P3/8/8/8/8", 0), probe("8/8/8/8/4p3/4k3/8/4K3", 1));
  EXPECT_EQ(probe("4k3/8/4K3/4P3/8/8/8/8", 1), probe("8/8/8/8/4p3/4k3/8/4K3", 0));
}

TEST_F(Tablebase, NoAnswerForMissingTablesOrImpossibleInput) {
  EXPECT_EQ(probe("4k3/8/8/8/8/8/r7/3QK3", 0), TB_UNKNOWN) << "4 men, 3-man tables only";
  EXPECT_EQ(probe("4k3/8/8/8/8/8/4Q3/5K2", 0), TB_UNKNOWN) << "the side not to move in check";
  EXPECT_EQ(probe("8/8/8/8/8/8/3k4/3QK3", 0), TB_UNKNOWN) << "kings side by side";
  EXPECT_EQ(probe("4k3/8/8/8/8/8/8/3QK3", 2), TB_UNKNOWN) << "no such side";

  const struct {
    // Lambdas without captures convert to plain function pointers; they work on the global inputs.
    void (*spoil)();
    const char* what;
  } spoiled[] = {
      {[] { inputs.squares[0][1] = 64; }, "a square off the board"},
      {[] { inputs.squares[0][1] = -1; }, "a counted queen without a square"},
      {[] { inputs.squares[0][1] = 4; }, "the queen on its own king's square"},
      {[] { inputs.squares[1][0] = -1; }, "no black king"},
      {[] { inputs.counts[4] = 4; }, "more queens than their group holds"},
      {[] { inputs.counts[4] = -1; }, "a negative count"},
      {[] {
         // The queen is exchanged for a pawn, so that the pawn's rank is what is wrong: 59 is d8,
         // and 3 in the next case is d1.
         inputs.counts[4] = 0;
         inputs.counts[0] = 1;
         inputs.squares[0][13] = 59;
       },
       "a pawn on the last rank"},
      {[] {
         inputs.counts[4] = 0;
         inputs.counts[0] = 1;
         inputs.squares[0][13] = 3;
       },
       "a pawn on the first rank"},
  };
  for (const auto& s : spoiled) {
    // Every case starts from the sound KQK position, otherwise the damage would add up from case
    // to case.
    place(KQK);
    s.spoil();
    EXPECT_EQ(tb_probe(0, -1, inputs), TB_UNKNOWN) << s.what;
  }
}

TEST_F(Tablebase, EnPassantSquareMustFitTheSideToMove) {
  place("4k3/8/4K3/4P3/8/8/8/8");
  // The baseline for the calls below. With White to move Black has just moved, so an en passant
  // square can only lie on the sixth rank, 40 to 47; d6 is 43.
  const int32_t plain = tb_probe(0, -1, inputs);
  EXPECT_EQ(tb_probe(0, 43, inputs), plain) << "d6: no pawn can take, nothing changes";
  EXPECT_EQ(tb_probe(0, 19, inputs), TB_UNKNOWN) << "d3 with White to move";
  EXPECT_EQ(tb_probe(0, 35, inputs), TB_UNKNOWN) << "d5 is no en passant square";
  EXPECT_EQ(tb_probe(0, 64, inputs), TB_UNKNOWN);
  EXPECT_EQ(tb_probe(1, 43, inputs), TB_UNKNOWN) << "d6 with Black to move";
}

TEST(TablebaseLife, NoAnswerBeforeInitialisationOrAfterRelease) {
  tb_release();
  tb_release();  // twice, and never initialised: harmless
  EXPECT_EQ(probe(KQK, 0), TB_UNKNOWN);
  ASSERT_EQ(tb_init_paths(scheme_dir(4).c_str()), 3);
  EXPECT_EQ(probe(KQK, 0), TB_UNKNOWN) << "no cache yet";
  tb_init_cache(ONE_MB);
  // 32759 is 32767 - 8, White's mate in 8; the tests below use it as the sign of working tables.
  EXPECT_EQ(probe(KQK, 0), 32759);
  // The paths are not given again, so the tables must survive the change of cache.
  tb_init_cache(4 * ONE_MB);  // a new cache replaces the old one
  EXPECT_EQ(probe(KQK, 0), 32759);
  tb_release();
  EXPECT_EQ(probe(KQK, 0), TB_UNKNOWN);
  tb_release();
}

TEST(TablebaseLife, EveryCompressionSchemeWorks) {
  for (int scheme = 1; scheme <= 4; ++scheme) {
    // Without the release a scheme could seem to work on the tables or cache of the one before.
    tb_release();
    ASSERT_EQ(tb_init_paths(scheme_dir(scheme).c_str()), 3) << scheme;
    tb_init_cache(ONE_MB);
    EXPECT_EQ(probe(KQK, 0), 32759) << scheme;
    // One move until Black is mated: 1 - 32766.
    EXPECT_EQ(probe("k7/8/1K6/8/8/8/8/7R", 1), -32765) << scheme;
    EXPECT_EQ(probe("4k3/8/8/8/8/8/8/2B1K3", 0), 0) << scheme;
  }
  tb_release();
}

TEST(TablebaseLife, DirectoryLists) {
  // The cache comes before any paths here, and this one cache must serve every list below.
  tb_init_cache(ONE_MB);
  // Both ; and , separate entries, blanks and line ends around a name are dropped, and empty or
  // missing directories do no harm.
  const std::string cases[] = {
      "/no/such/directory;" + scheme_dir(2),
      " /no/such/directory , " + scheme_dir(3) + " ;",
      ";;" + scheme_dir(1) + ",",
      scheme_dir(1) + ";" + scheme_dir(4),
      "\t" + scheme_dir(4) + "\r\n",
  };
  for (const std::string& paths : cases) {
    EXPECT_EQ(tb_init_paths(paths.c_str()), 3) << paths;
    EXPECT_EQ(probe(KQK, 0), 32759) << paths;
  }
  // The last entry is the parent of the scheme directories: it exists but has no tables directly
  // inside, so subdirectories are not searched.
  for (const char* paths : {"", " ; , ", "/no/such/directory", TABLES.c_str()}) {
    EXPECT_EQ(tb_init_paths(paths), 0) << paths;
    // The previous list did answer this position, so a list without tables must also drop those
    // loaded before.
    EXPECT_EQ(probe(KQK, 0), TB_UNKNOWN) << paths;
  }
  EXPECT_EQ(tb_init_paths(nullptr), 0);
  // Starting afresh after having no tables.
  EXPECT_EQ(tb_init_paths(scheme_dir(4).c_str()), 3);
  EXPECT_EQ(probe(KQK, 0), 32759);
  tb_release();
}

// A directory of the test's own, removed at the end.
class TableCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and can be
    // copied only after the call.
    char name[] = "/tmp/trevask-tb-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory_ = name;
    tb_release();
    tb_init_cache(ONE_MB);
  }
  void TearDown() override {
    tb_release();
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // teardown.
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
  }
  void copy_in(const std::string& file) {
    // The copy keeps its file name, whose ending differs from scheme to scheme (.cp1, .cp4).
    std::filesystem::copy_file(file, directory_ + "/" + std::filesystem::path(file).filename().string());
  }
  std::string directory_;
};

TEST_F(TableCopies, OnlyTheTablesPresentAnswer) {
  copy_in(scheme_dir(4) + "/kqk.gtb.cp4");
  // A single 3-man table is enough for the answer 3, so the result does not promise that every
  // 3-man ending is covered.
  EXPECT_EQ(tb_init_paths(directory_.c_str()), 3);
  EXPECT_EQ(probe(KQK, 0), 32759);
  EXPECT_EQ(probe("1k6/8/1K6/8/8/8/8/7R", 0), TB_UNKNOWN) << "no KRK table";
}

TEST_F(TableCopies, TheSchemeWithMostTablesIsTaken) {
  // One table of scheme 1 here, all five of scheme 3 in the next directory:
  // scheme 3 must be taken, or KRK would have no answer.
  copy_in(scheme_dir(1) + "/kqk.gtb.cp1");
  const std::string paths = directory_ + ";" + scheme_dir(3);
  EXPECT_EQ(tb_init_paths(paths.c_str()), 3);
  EXPECT_EQ(probe(KQK, 0), 32759);
  // Rh8 mates at once: 32767 - 1. Only the second directory has this table.
  EXPECT_EQ(probe("1k6/8/1K6/8/8/8/8/7R", 0), 32766);
}

TEST_F(TableCopies, EachDirectoryIsCountedInTheSchemeTheKitWouldTake) {
  copy_in(scheme_dir(1) + "/kqk.gtb.cp1");
  // The survey must list the names in order and without their blanks, keep the missing directory
  // with 0 tables and drop the empty entry after the last separator.
  const std::string paths = " " + directory_ + " ;/no/such/directory," + scheme_dir(3) + ";";
  const std::vector<TbDirectoryTables> survey = tb_directory_tables(paths.c_str());
  ASSERT_EQ(survey.size(), 3u);
  // Scheme 3 holds most tables: the scheme-1 copy here counts for nothing.
  EXPECT_EQ(survey[0].directory, directory_);
  EXPECT_EQ(survey[0].tables, 0);
  EXPECT_EQ(survey[1].directory, "/no/such/directory");
  EXPECT_EQ(survey[1].tables, 0);
  EXPECT_EQ(survey[2].directory, scheme_dir(3));
  EXPECT_EQ(survey[2].tables, 5);
  // On its own the directory makes scheme 1 the fullest, so the copy that counted for nothing
  // above now counts.
  EXPECT_EQ(tb_directory_tables(directory_.c_str())[0].tables, 1);
  EXPECT_TRUE(tb_directory_tables(" ; ").empty());
  // Looking is all it does: the kit has no tables yet.
  EXPECT_EQ(probe(KQK, 0), TB_UNKNOWN);
}

TEST(TablebaseLife, WritesNothingToStandardOutputOrError) {
  // Text already waiting in the buffers must go out to the real streams first, or it would be
  // counted as output of the kit.
  std::fflush(stdout);
  std::fflush(stderr);
  char out_name[] = "/tmp/trevask-tb-out-XXXXXX";
  char err_name[] = "/tmp/trevask-tb-err-XXXXXX";
  const int out_file = mkstemp(out_name);
  const int err_file = mkstemp(err_name);
  ASSERT_GE(out_file, 0);
  ASSERT_GE(err_file, 0);
  // These duplicates are the only way back to the real streams once descriptors 1 and 2 point at
  // the files.
  const int saved_out = dup(1);
  const int saved_err = dup(2);
  dup2(out_file, 1);
  dup2(err_file, 2);

  tb_release();
  // Results are only stored while the output is redirected. A failed expectation here would print
  // into the files and spoil their sizes.
  const int32_t men = tb_init_paths(("/no/such/directory;" + scheme_dir(4)).c_str());
  tb_init_cache(ONE_MB);
  const int32_t win = probe(KQK, 0);
  const int32_t unknown = probe("4k3/8/8/8/8/8/r7/3QK3", 0);
  const int32_t illegal = probe("4k3/8/8/8/8/8/4Q3/5K2", 0);
  tb_release();
  // Flushed while 1 and 2 still lead to the files, so that anything buffered by the calls above is
  // caught.
  std::fflush(stdout);
  std::fflush(stderr);

  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  // The offset of the end is the file's size; 0 means that nothing was written.
  const off_t out_size = lseek(out_file, 0, SEEK_END);
  const off_t err_size = lseek(err_file, 0, SEEK_END);
  close(out_file);
  close(err_file);
  unlink(out_name);
  unlink(err_name);

  // Checked only now, with the streams restored and the files removed, so a failure is visible and
  // leaves nothing behind.
  EXPECT_EQ(men, 3);
  EXPECT_EQ(win, 32759);
  EXPECT_EQ(unknown, TB_UNKNOWN);
  EXPECT_EQ(illegal, TB_UNKNOWN);
  EXPECT_EQ(out_size, 0);
  EXPECT_EQ(err_size, 0);
}

TEST_F(Tablebase, ProbesFromAnotherThread) {
  // The search thread probes tables that the main thread initialised.
  int32_t value = 0;
  // probe fills the same global inputs as on the main thread. Joining at once keeps the two from
  // using them together and makes value safe to read without an atomic.
  std::thread search([&value] { value = probe(KQK, 0); });
  search.join();
  EXPECT_EQ(value, 32759);
}

}  // namespace
