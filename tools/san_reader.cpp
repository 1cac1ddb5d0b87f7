/*
 * Turns the text of one move into an entry of a move list. The text is first reduced to a pattern
 * of what it states: castling, piece, origin hints, destination and promotion. Each entry not
 * marked illegal is then tested against that pattern, and a move is returned only when exactly one
 * fits. The position supplies the piece standing on an entry's origin square, so it must be the
 * one before the move, matching the list.
 */
#include "tools/san_reader.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// What a move text says about the move.
struct SanPattern {
  Move castling = NORMAL;  // CASTLE_KING_SIDE or CASTLE_QUEEN_SIDE for castling
  int32_t piece = -1;      // KING ... KNIGHT; -1 when no piece letter is written
  // The origin fields stay at -1 when the text leaves them out, and then rule out no entry by
  // themselves.
  int32_t from_file = -1;
  int32_t from_rank = -1;
  int32_t to = -1;
  Move promotion = NORMAL;
};

constexpr char PIECE_LETTERS[] = "KQRBN";  // indexed by piece type

bool ends_with(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The strict comparison keeps a text that is nothing but the suffix from being cut to empty.
  return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

void strip_marks(std::string& text) {
  while (!text.empty() && std::strchr("+#!?", text.back()) != nullptr) text.pop_back();
}

Move promotion_kind(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'Q':
      return PROMOTE_QUEEN;
    case 'R':
      return PROMOTE_ROOK;
    case 'B':
      return PROMOTE_BISHOP;
    case 'N':
      return PROMOTE_KNIGHT;
    default:
      return NORMAL;
  }
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

bool read_pattern(std::string_view text, SanPattern& p) {
  std::string t(text);
  strip_marks(t);
  for (const char* note : {"e.p.", "ep"})
    if (ends_with(t, note)) t.resize(t.size() - std::strlen(note));
  // Marks may also stand before the note: "exd6+ep" becomes "exd6+" and only now "exd6".
  strip_marks(t);

  std::string castling;
  for (char c : t) castling.push_back(c == '0' || c == 'o' ? 'O' : c);
  if (castling == "O-O") {
    p.castling = CASTLE_KING_SIDE;
    return true;
  }
  if (castling == "O-O-O") {
    p.castling = CASTLE_QUEEN_SIDE;
    return true;
  }

  std::string s;
  // Dropping the separators gives long and short forms one shape: "e2-e4" becomes "e2e4" and
  // "e8=Q" becomes "e8Q".
  for (char c : t)
    if (std::strchr("x:-=", c) == nullptr) s.push_back(c);
  if (s.empty()) return false;
  size_t at = 0;
  // Only capitals count as pieces, so "bc3" starts with a file and "Bc3" with a bishop.
  if (const char* letter = std::strchr(PIECE_LETTERS, s[0]); letter != nullptr && s[0] != '\0') {
    p.piece = static_cast<int32_t>(letter - PIECE_LETTERS);
    at = 1;
  }
  // The promotion letter must go before the destination is read from the last two characters. A
  // rank just before the last character reveals it: "e7e8q" has '8' there, while "e2e4" has 'e'.
  if (p.piece < 0 && s.size() >= 3 && is_rank(s[s.size() - 2])) {
    p.promotion = promotion_kind(s.back());
    if (p.promotion != NORMAL) s.pop_back();
  }
  if (s.size() < at + 2 || s.size() > at + 4) return false;
  const char to_file = s[s.size() - 2];
  const char to_rank = s[s.size() - 1];
  if (!is_file(to_file) || !is_rank(to_rank)) return false;
  p.to = (to_rank - '1') * 8 + (to_file - 'a');
  // What lies between piece letter and destination is the origin: at most one file, then at most
  // one rank. "Nbd7" gives from_file 1, "R1e2" gives from_rank 0.
  for (size_t i = at; i + 2 < s.size(); ++i) {
    const char c = s[i];
    if (is_file(c) && p.from_file < 0 && p.from_rank < 0) {
      p.from_file = c - 'a';
    } else if (is_rank(c) && p.from_rank < 0) {
      p.from_rank = c - '1';
    } else {
      return false;
    }
  }
  return true;
}

bool fits(const SanPattern& p, Move entry, const Position& position) {
  const Move kind = move_kind(entry);
  if (p.castling != NORMAL) return kind == p.castling;
  const int32_t from = move_from(entry);
  const bool full_from_square = p.from_file >= 0 && p.from_rank >= 0;
  // Castling is written as castling, unless both squares are given.
  if ((kind == CASTLE_KING_SIDE || kind == CASTLE_QUEEN_SIDE) && !full_from_square) return false;
  if (move_to(entry) != p.to) return false;
  if (p.from_file >= 0 && file_of(from) != p.from_file) return false;
  if (p.from_rank >= 0 && rank_of(from) != p.from_rank) return false;
  const int32_t type = position.type[position.board[from]];
  if (p.piece >= 0) {
    if (type != p.piece) return false;
  } else if (!full_from_square) {
    // A pawn: a capture names its file, a push stays on its own.
    if (!is_pawn_type(type)) return false;
    if (p.from_file < 0 && file_of(from) != file_of(p.to)) return false;
  }
  // A promotion written without its piece fits no entry, so a bare "e8" does not default to a
  // queen.
  if (is_promotion(entry) != (p.promotion != NORMAL)) return false;
  return p.promotion == NORMAL || kind == p.promotion;
}

}  // namespace

const char* san_problem_text(SanProblem problem) {
  switch (problem) {
    case SanProblem::UNREADABLE:
      return "cannot be read as a move";
    case SanProblem::ILLEGAL:
      return "is not a legal move";
    case SanProblem::AMBIGUOUS:
      return "fits more than one legal move";
    default:
      return "is a legal move";
  }
}

Move read_san_move(std::string_view text, const MoveList& list, const Position& position, SanProblem& problem) {
  SanPattern pattern;
  if (!read_pattern(text, pattern)) {
    problem = SanProblem::UNREADABLE;
    return 0;
  }
  Move found = 0;
  int32_t count = 0;
  for (size_t i = 0; list[i] != 0; ++i) {
    const Move entry = list[i];
    if ((entry & ILLEGAL) != 0 || !fits(pattern, entry, position)) continue;
    // The first fit is kept without its extra bits; counting goes on to detect ambiguity.
    if (count++ == 0) found = entry & MOVE_MASK;
  }
  problem = count == 0 ? SanProblem::ILLEGAL : count > 1 ? SanProblem::AMBIGUOUS : SanProblem::NONE;
  return count == 1 ? found : 0;
}
