// Chess960 positions with their move-tree counts: the first ten positions of
// the published Chess960 perft list, then positions made for what castling
// does in Chess960, and a standard one with its rights in Shredder-FEN.
// Every count was checked against Debian's stockfish as referee (see
// tools/chess960_perft.py, which does the same for drawn arrangements).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "board/game.h"

struct Chess960Case {
  const char* fen;
  std::vector<uint64_t> nodes;  // depth 1, 2, ...
};

inline const std::vector<Chess960Case>& chess960_cases() {
  static const std::vector<Chess960Case> cases = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189, 326672}},
      {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002, 667366}},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", {20, 479, 10471, 273318}},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", {22, 593, 13440, 382958}},
      {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", {28, 1120, 31058, 1171749}},
      {"qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", {29, 899, 26578, 824055}},
      {"q1bnrkr1/ppppp2p/2n2p2/4b1p1/2NP4/8/PPP1PPPP/QNB1RRKB w ge - 1 9", {30, 860, 24566, 732757}},
      {"qbn1brkr/ppp1p1p1/2n4p/3p1p2/P7/6PP/QPPPPP2/1BNNBRKR w HFhf - 0 9", {25, 635, 17054, 465806}},
      {"qnnbbrkr/1p2ppp1/2pp3p/p7/1P5P/2NP4/P1P1PPP1/Q1NBBRKR w HFhf - 0 9", {24, 572, 15243, 384260}},
      {"qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", {28, 811, 23175, 679699}},
      // Black in check may not castle queen side although the rook, going
      // to d8, would shield the king, which stays on c8.
      {"qrk1Qbb1/2pp1pp1/2n3np/pp6/2B4P/1P2PPP1/P1PP4/1RKNR1BN b EBb - 0 9", {2, 74, 2217, 80615, 2480027}},
      // The king on g1 castles king side by the rook's move alone, queen
      // side across four squares; the black king on b8 crosses five.
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", {24, 576, 13542, 317762}},
      // King and rook trade squares (f1 and g1), with bishops that attack
      // the squares between once the pawns go.
      {"r4kr1/pp1bpppp/8/8/8/8/PPPBPPPP/R4KR1 w GAga - 0 1", {31, 890, 25735, 693133}},
      // The rook on h1 checks the king on b1: no castling, although after it
      // the rook from a1 would stand between them on d1.
      {"4k3/8/8/8/8/8/8/RK5r w A - 0 1", {3, 57, 788, 12852, 208062}},
      // The queen-side rook on c1 beside the king on d1, which goes to c1.
      {"2rk3r/pp1pp1pp/8/2b5/5B2/8/PP1PP1PP/2RK3R w HChc - 0 1", {32, 913, 28251, 798201}},
      // Two rooks on the queen side: B names the inner one, Q the outer.
      {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", {22, 96, 2645, 14954, 439642}},
      {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", {21, 93, 2576, 14576, 429731}},
      // Standard chess is one of the arrangements.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w HAha -", {48, 2039, 97862}},
  };
  return cases;
}

// Plays Chess960 in the Game for as long as it lives, then standard chess
// again.
struct Chess960Mode {
  explicit Chess960Mode(Game& g) : game(g) { game.chess960 = true; }
  ~Chess960Mode() { game.chess960 = false; }
  Chess960Mode(const Chess960Mode&) = delete;
  Chess960Mode& operator=(const Chess960Mode&) = delete;
  Game& game;
};
