// Move-tree counts against the published ones, the colour-mirror property,
// and the developer tool's perft and divide commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_engine.h"
#include "board/apply.h"
#include "board/fen_reader.h"
#include "board/game.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/setup.h"
#include "tests/support/chess960_positions.h"
#include "tests/support/engine_process.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* POSITION_3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* POSITION_4 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* POSITION_5 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
// A third white rook (g8 and f3 are read before a1): White may castle queen
// side with the rook on a1. Depth 3 is the published count; depths 1 and 2
// come from the rules checker of tools/chess_rules.py.
constexpr const char* THIRD_ROOK = "r1kq2R1/1n2r3/pppb3p/1P6/4PpP1/5R1N/P2NQ1BP/R3K3 w Q -";

PerftRoot root_of(const std::string& fen) {
  PerftRoot root{};
  EXPECT_EQ(perft_root_from_fen(fen.c_str(), root), 0) << fen;
  return root;
}

uint64_t count(const std::string& fen, int32_t depth) {
  const PerftRoot root = root_of(fen);
  return perft(root.position, root.moves, root.side, depth);
}

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> nodes;  // depth 1, 2, ...
};

TEST(Perft, PublishedCounts) {
  const PerftCase cases[] = {
      {START, {20, 400, 8902, 197281}},
      {KIWIPETE, {48, 2039, 97862}},
      {POSITION_3, {14, 191, 2812, 43238, 674624}},
      {POSITION_4, {44, 1486, 62379}},
      {POSITION_5, {46, 2079, 89890}},
      {THIRD_ROOK, {45, 1337, 58819}},
  };
  for (const PerftCase& c : cases)
    for (size_t depth = 1; depth <= c.nodes.size(); ++depth)
      EXPECT_EQ(count(c.fen, static_cast<int32_t>(depth)), c.nodes[depth - 1]) << c.fen << " depth " << depth;
}

// The same published counts through the complete FEN reader, which reads
// castling and en passant from their fields; and positions whose fields
// matter, counted by the rules checker of tools/chess_rules.py.
TEST(Perft, CountsThroughTheCompleteFenReader) {
  const PerftCase cases[] = {
      {START, {20, 400, 8902}},
      {KIWIPETE, {48, 2039, 97862}},
      {POSITION_3, {14, 191, 2812, 43238}},
      {POSITION_4, {44, 1486, 62379}},
      {POSITION_5, {46, 2079, 89890}},
      {THIRD_ROOK, {45, 1337, 58819}},
      // En passant on the first move, for either side, and one that the
      // rook on h5 pins.
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", {31, 707, 21637}},
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", {31, 807, 24988}},
      {"8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", {4, 68, 317}},
      // Rights that the squares would allow but the field does not give.
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {24, 482, 11522}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", {25, 525, 12647}},
  };
  for (const PerftCase& c : cases) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << ": " << reason;
    const Position root = game.search_position;
    const MoveList moves = game.root_moves;
    for (size_t depth = 1; depth <= c.nodes.size(); ++depth)
      EXPECT_EQ(perft(root, moves, game.side_to_move, static_cast<int32_t>(depth)), c.nodes[depth - 1])
          << c.fen << " depth " << depth;
  }
}

// Legal positions whose men the slot rules cannot all place in the order a
// FEN gives them (pawns crowding a few files, promoted pieces read before
// the pawns whose slots they take), counted through both FEN readers. The
// counts are Debian's stockfish's (go perft).
TEST(Perft, CountsOfPositionsThatNeedTheSecondPlacement) {
  const PerftCase cases[] = {
      {"4k3/6p1/4p3/3p1p2/2p5/4p3/8/4K3 b - - 0 1", {12, 36, 432, 1932, 23910}},
      {"Q7/7Q/8/8/8/2k5/5PPP/6K1 w - - 0 1", {46, 226, 10409, 40657}},
      {"4k3/8/8/8/NN5N/8/1PPPPPPP/4K3 w - - 0 1", {25, 117, 3006, 17847}},
      {"4k3/8/8/8/P1P5/PPP5/PPP5/4K3 w - - 0 1", {8, 40, 365, 2449, 23656}},
      {"qqq1k3/4pppp/8/8/8/8/8/4K3 w - - 0 1", {5, 270, 1053, 60221}},
      {"QQ6/Q7/8/5k2/8/PPP5/PPP5/RNB1KBNR w - - 0 1", {67, 214, 15052, 27242}},
      {"4k3/8/8/8/PP6/PP6/PP6/1NN1KNN1 b - - 0 1", {5, 85, 577, 10692, 69688}},
  };
  for (const PerftCase& c : cases) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << ": " << reason;
    const Position root = game.search_position;
    const MoveList moves = game.root_moves;
    for (size_t depth = 1; depth <= c.nodes.size(); ++depth) {
      EXPECT_EQ(perft(root, moves, game.side_to_move, static_cast<int32_t>(depth)), c.nodes[depth - 1])
          << c.fen << " depth " << depth;
      EXPECT_EQ(count(c.fen, static_cast<int32_t>(depth)), c.nodes[depth - 1]) << c.fen << " depth " << depth;
    }
  }
}

// Chess960 counts, with the castling rights read as given (Shredder-FEN)
// and as the engine writes them back in X-FEN, which must set up the same.
TEST(Perft, Chess960CountsInBothCastlingForms) {
  const Chess960Mode mode(game);
  for (const Chess960Case& c : chess960_cases()) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << ": " << reason;
    const std::string x_fen = write_fen(game, CastlingForm::X_FEN);
    const Position root = game.search_position;
    const MoveList moves = game.root_moves;
    const int32_t side = game.side_to_move;
    for (size_t depth = 1; depth <= c.nodes.size(); ++depth)
      EXPECT_EQ(perft(root, moves, side, static_cast<int32_t>(depth)), c.nodes[depth - 1]) << c.fen << " depth " << depth;
    ASSERT_EQ(setup_from_full_fen(game, x_fen, &reason), 0) << x_fen << ": " << reason;
    EXPECT_EQ(std::memcmp(game.search_position.square, root.square, sizeof root.square), 0) << x_fen;
    EXPECT_EQ(std::memcmp(game.search_position.castling, root.castling, sizeof root.castling), 0) << x_fen;
    EXPECT_EQ(perft(game.search_position, game.root_moves, side, 3), perft(root, moves, side, 3)) << x_fen;
  }
}

TEST(Perft, StartPositionBuiltByHandAgreesWithTheFenSetUp) {
  Position p;
  set_start_board(p);
  MoveList moves;
  ASSERT_EQ(apply_black_move(&moves, 0, p), 0u);
  EXPECT_EQ(perft(p, moves, WHITE, 0), 1u);
  EXPECT_EQ(perft(p, moves, WHITE, 3), count(START, 3));
}

TEST(Perft, DivideSplitsTheCountOverTheLegalRootMoves) {
  const PerftRoot root = root_of(KIWIPETE);
  const std::vector<DivideEntry> entries = divide(root.position, root.moves, root.side, 2);
  ASSERT_EQ(entries.size(), 48u);
  uint64_t total = 0;
  for (const DivideEntry& e : entries) {
    EXPECT_EQ(e.move & ILLEGAL, 0u);
    total += e.nodes;
  }
  EXPECT_EQ(total, 2039u);
  // Both castlings are among the root moves.
  for (Move castling : {WHITE_CASTLE_KING_SIDE, WHITE_CASTLE_QUEEN_SIDE})
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [castling](const DivideEntry& e) { return e.move == castling; }));
}

// The colour-flipped FEN: ranks in reverse order, each piece's colour
// swapped, the other side to move. Castling and en passant fields are left
// out; the reader derives castling from the squares.
std::string flipped(const std::string& fen) {
  const std::string board = fen.substr(0, fen.find(' '));
  const char side = fen[fen.find(' ') + 1];
  std::vector<std::string> ranks;
  size_t start = 0;
  for (size_t slash; (slash = board.find('/', start)) != std::string::npos; start = slash + 1)
    ranks.push_back(board.substr(start, slash - start));
  ranks.push_back(board.substr(start));
  std::string out;
  for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
    if (!out.empty()) out += '/';
    for (char c : *rank)
      out += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                         : static_cast<char>(std::toupper(c));
  }
  return out + (side == 'w' ? " b" : " w") + " - -";
}

TEST(Perft, ColourFlippedPositionsGiveTheSameCounts) {
  const char* positions[] = {
      START, KIWIPETE, POSITION_3, POSITION_4, POSITION_5,
      // Promotions with captures on both wings, and an en passant chance.
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k2r/8/8/8/3pPp2/8/8/R3K1R1 b Qkq - 0 1",
  };
  for (const char* fen : positions) {
    const std::string mirror = flipped(fen);
    ASSERT_EQ(flipped(mirror).substr(0, mirror.find(' ')), std::string(fen).substr(0, std::string(fen).find(' ')));
    EXPECT_EQ(count(mirror, 3), count(fen, 3)) << fen << " against " << mirror;
  }
}

TEST(PerftTool, PerftAndDividePrintCountsAndRefuseBadPositions) {
  const ProcessResult perft_run = run_process(TREVASK_DEV_PATH, {"perft", POSITION_3, "3"}, "");
  EXPECT_EQ(perft_run.status, 0);
  EXPECT_EQ(split_lines(perft_run.output).back(), "nodes 2812");

  const ProcessResult divide_run = run_process(TREVASK_DEV_PATH, {"divide", POSITION_4, "1"}, "");
  EXPECT_EQ(divide_run.status, 0);
  const std::vector<std::string> lines = split_lines(divide_run.output);
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines.back(), "nodes 44");
  // The pawn on d7 takes on c8 with each of the four pieces; castling is the
  // king's move.
  for (const char* line : {"d7c8Q 1", "d7c8R 1", "d7c8B 1", "d7c8N 1", "e1g1 1"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

  // With --960 the FEN may name the castling rooks, and divide writes
  // castling as the king taking its rook: on h1 it goes to g1 and the rook
  // to f1, on a1 to c1 and d1.
  const ProcessResult chess960_run =
      run_process(TREVASK_DEV_PATH, {"divide", "--960", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "2"}, "");
  EXPECT_EQ(chess960_run.status, 0);
  const std::vector<std::string> divided = split_lines(chess960_run.output);
  EXPECT_EQ(divided.back(), "nodes 576");
  for (const char* line : {"g1h1 24", "g1a1 24"})
    EXPECT_NE(std::find(divided.begin(), divided.end(), line), divided.end()) << line;
  for (const char* search : {"--search", "--960"}) {
    const ProcessResult run = run_process(
        TREVASK_DEV_PATH, {"perft", search, "--960", "qrk1Qbb1/2pp1pp1/2n3np/pp6/2B4P/1P2PPP1/P1PP4/1RKNR1BN b EBb - 0 9", "3"}, "");
    EXPECT_EQ(split_lines(run.output).back(), "nodes 2217") << search;
  }

  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"perft", "not a position", "2"}, {"divide", "8/8/8/8/8/8/8/8 w - -", "1"}, {"perft", START, "x"},
           // A right whose rook is not there.
           {"perft", "--960", "4k3/8/8/8/8/8/8/R3K3 w H - 0 1", "1"}}) {
    const ProcessResult run = run_process(TREVASK_DEV_PATH, bad, "");
    EXPECT_EQ(run.status, 2) << bad[1] << bad[2];
    EXPECT_EQ(run.output, "") << bad[1] << bad[2];
  }
}

}  // namespace
