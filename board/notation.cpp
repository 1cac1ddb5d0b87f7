/*
 * Turns moves into text and back, with the packed Move word in the middle. The two readers check
 * only the shape of the text and pack squares and kind, so they need no position. The algebraic
 * writer instead looks the move up in the position's list and takes the kind from the word found
 * there, which is how a castling read as plain e1g1 still comes out as O-O. Output letters hang on
 * one shared pointer, except in the UCI form, whose letters are fixed.
 */
#include "board/notation.h"

#include <cstring>

#include "board/castling.h"

// Shared by format_move and append_san; parse_move takes both languages whatever this points to.
const char* piece_letters = FRENCH_PIECE_LETTERS;

void use_english_piece_letters() { piece_letters = ENGLISH_PIECE_LETTERS; }

namespace {

char file_letter(int32_t square) { return static_cast<char>('a' + file_of(square)); }
char rank_digit(int32_t square) { return static_cast<char>('1' + rank_of(square)); }

// Promotion kinds by the letter that names the new piece, in either language.
Move promotion_for_letter(char letter) {
  // Expects upper case, which parse_move has seen to. R can mean the rook although it is also the
  // French king, since no pawn becomes a king.
  switch (letter) {
    case 'B':
    case 'F':
      return PROMOTE_BISHOP;
    case 'C':
    case 'N':
      return PROMOTE_KNIGHT;
    case 'D':
    case 'Q':
      return PROMOTE_QUEEN;
    case 'R':
    case 'T':
      return PROMOTE_ROOK;
    default:
      return NORMAL;
  }
}

// Type of the new piece of a promotion kind.
int32_t promotion_type(Move kind) {
  // Any kind other than queen, rook or bishop comes out as KNIGHT, so callers test is_promotion
  // first.
  switch (kind) {
    case PROMOTE_QUEEN:
      return QUEEN;
    case PROMOTE_ROOK:
      return ROOK;
    case PROMOTE_BISHOP:
      return BISHOP;
    default:
      return KNIGHT;
  }
}

bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

Move parse_move(std::string& text, int32_t side) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (!text.empty() && (text[0] == 'O' || text[0] == '0')) {
    // The fourth character tells O-O from O-O-O, which starts with the same three. A dangling
    // "O-O-" matches neither and gives 0.
    const bool king_side = (text.size() < 4 || text[3] != '-') &&
                           (starts_with(text, "O-O") || starts_with(text, "0-0"));
    if (king_side) return side == WHITE ? WHITE_CASTLE_KING_SIDE : BLACK_CASTLE_KING_SIDE;
    if (starts_with(text, "O-O-O") || starts_with(text, "0-0-0"))
      return side == WHITE ? WHITE_CASTLE_QUEEN_SIDE : BLACK_CASTLE_QUEEN_SIDE;
    return 0;
  }
  if (text.size() < 4) return 0;
  for (int32_t i = 0; i < 4; i += 2)
    if (text[i] < 'A' || text[i] > 'H' || text[i + 1] < '1' || text[i + 1] > '8') return 0;
  // Squares count from a1 = 0 in rows of eight: E2E4 gives 1 * 8 + 4 = 12 and 3 * 8 + 4 = 28.
  const int32_t from = (text[1] - '1') * 8 + (text[0] - 'A');
  const int32_t to = (text[3] - '1') * 8 + (text[2] - 'A');
  const Move move = make_move(from, to);

  if (text.size() == 4) return move;
  if (starts_with(text.substr(4), "EP")) return move | EN_PASSANT;
  const char fifth = text[4];
  const bool is_letter = fifth >= 'A' && fifth <= 'Z';
  if (fifth != '=' && !is_letter) return move;
  // E7E8=Q has its letter at index 5, E7E8Q at index 4. A text that ends in '=' yields a zero
  // character, which names no promotion.
  const char letter = fifth == '=' ? (text.size() > 5 ? text[5] : '\0') : fifth;
  return move | promotion_for_letter(letter);
}

void format_move(Move move, char* buffer) {
  const Move kind = move_kind(move);
  if (kind == CASTLE_KING_SIDE) {
    std::strcpy(buffer, "O-O");
    return;
  }
  if (kind == CASTLE_QUEEN_SIDE) {
    std::strcpy(buffer, "O-O-O");
    return;
  }
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  buffer[0] = file_letter(from);
  buffer[1] = rank_digit(from);
  buffer[2] = file_letter(to);
  buffer[3] = rank_digit(to);
  // Without a promotion the text ends here; with one, the next byte ends it, so the buffer must
  // hold MOVE_TEXT_SIZE characters.
  buffer[4] = is_promotion(move) ? piece_letters[promotion_type(kind)] : '\0';
  buffer[5] = '\0';
}

std::string format_move(Move move) {
  char buffer[MOVE_TEXT_SIZE];
  format_move(move, buffer);
  return buffer;
}

Move parse_uci_move(std::string_view text) {
  // Unlike parse_move, the whole text must fit: anything trailing, or an unknown fifth letter,
  // gives 0.
  if (text.size() != 4 && text.size() != 5) return 0;
  for (size_t i = 0; i < 4; i += 2)
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return 0;
  const int32_t from = (text[1] - '1') * 8 + (text[0] - 'a');
  const int32_t to = (text[3] - '1') * 8 + (text[2] - 'a');
  if (text.size() == 4) return make_move(from, to);
  switch (text[4]) {
    case 'q':
      return make_move(from, to, PROMOTE_QUEEN);
    case 'r':
      return make_move(from, to, PROMOTE_ROOK);
    case 'b':
      return make_move(from, to, PROMOTE_BISHOP);
    case 'n':
      return make_move(from, to, PROMOTE_KNIGHT);
    default:
      return 0;
  }
}

std::string format_uci_move(Move move, const UciCastling& castling) {
  static constexpr char PROMOTION_LETTERS[] = "qrbn";  // by kind, from PROMOTE_QUEEN on
  int32_t to = move_to(move);
  if (castling.king_takes_rook && is_castling(move)) to = castling.rook_square[castling_state_of(move)];
  std::string text;
  text.push_back(file_letter(move_from(move)));
  text.push_back(rank_digit(move_from(move)));
  text.push_back(file_letter(to));
  text.push_back(rank_digit(to));
  // The kinds lie 1 << 12 apart in the order of the letters, so PROMOTE_BISHOP gives index 2, 'b'.
  if (is_promotion(move)) text.push_back(PROMOTION_LETTERS[(move_kind(move) - PROMOTE_QUEEN) >> 12]);
  return text;
}

void append_san(std::string& buffer, Move move, const MoveList& list, const Position& position) {
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  const int32_t mover = position.board[from];
  // Must come before the type lookup, as EMPTY is no slot to index with.
  if (mover == EMPTY || list[0] == 0) return;
  const int32_t t = position.type[mover];

  // Find the listed word of the move, and whether another piece of the same
  // type reaches the same square (then the from file, or the from rank when
  // the files agree, tells them apart). Of the words with the move's squares
  // the one of its own kind wins: in Chess960 a king's step and castling
  // may have the same squares.
  Move matched = 0;
  char disambiguation = '\0';
  for (int32_t i = 0; list[i] != 0; ++i) {
    const Move entry = list[i];
    if ((entry & FROM_TO_MASK) == (move & FROM_TO_MASK)) {
      if (matched == 0 || move_kind(entry) == move_kind(move)) matched = entry;
      continue;
    }
    const int32_t other_from = move_from(entry);
    // Knights on b1 and f3 that both reach d2 give Nbd2; on f1 and f3 the files agree, so the rank
    // gives N1d2. Pawns are left out because their captures name the from file anyway.
    if (move_to(entry) == to && !is_pawn_type(t) &&
        position.type[position.board[other_from]] == t)
      disambiguation = file_of(other_from) != file_of(from) ? file_letter(from) : rank_digit(from);
  }
  if (matched == 0) return;
  // Four words share a promotion's squares, so a move that names no new piece is ambiguous and
  // nothing is written.
  if (is_promotion(matched) && !is_promotion(move)) return;
  Move w = matched;
  if (is_promotion(move)) {
    w = 0;
    for (int32_t i = 0; list[i] != 0; ++i)
      if ((list[i] & ILLEGAL) == 0 && (list[i] & MOVE_MASK) == (move & MOVE_MASK)) {
        w = list[i];
        break;
      }
    if (w == 0) return;
  }

  const Move kind = move_kind(w);
  // An en passant capture lands on an empty square, so only the kind reveals it.
  const bool capture = position.board[to] != EMPTY || kind == EN_PASSANT;
  std::string text;
  if (kind == CASTLE_KING_SIDE) {
    text = "O-O";
  } else if (kind == CASTLE_QUEEN_SIDE) {
    text = "O-O-O";
  } else {
    if (!is_pawn_type(t))
      text.push_back(piece_letters[t]);
    else if (capture)
      text.push_back(file_letter(from));
    if (disambiguation != '\0') text.push_back(disambiguation);
    if (capture) text.push_back('x');
    text.push_back(file_letter(to));
    text.push_back(rank_digit(to));
    if (is_promotion(w)) {
      text.push_back('=');
      text.push_back(piece_letters[promotion_type(kind)]);
    }
  }
  buffer.append(text);
  buffer.push_back(' ');
}
