/*
 * Turns an outcome code into one line of text, built whole in a local string and sent with a
 * single output_text call; only the rejection codes use move_text, and only mate looks at the
 * Game.
 */
#include "driver/claims.h"

#include <string>

#include "board/game.h"
#include "driver/game_log.h"
#include "platform/output.h"

namespace {

// For "Illegal move" and "E2E5" this gives "Illegal move: E2E5" and a newline.
std::string rejection(const char* reason, std::string_view move_text) {
  std::string line = reason;
  line.append(": ");
  line.append(move_text);
  line.push_back('\n');
  return line;
}

}  // namespace

void report_outcome(const Game& game, int32_t code, std::string_view move_text) {
  std::string line;
  switch (code) {
    case PLAY_LEAVES_KING_ATTACKED:
      line = rejection("Illegal move (error)", move_text);
      break;
    case PLAY_NOT_LISTED:
      line = rejection("Illegal move", move_text);
      break;
    case PLAY_NEEDS_PROMOTION_PIECE:
      line = rejection("Illegal move (promote?)", move_text);
      break;
    case PLAY_MATE:
      // The mated side is the one now to move.
      line = game.side_to_move == BLACK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n";
      break;
    case PLAY_STALEMATE:
      line = "1/2-1/2 {Stalemate}\n";
      break;
    case PLAY_REPETITION:
      line = "1/2-1/2 {Triple repetition}\n";
      break;
    case PLAY_FIFTY_MOVES:
      line = "1/2-1/2 {50 moves rule}\n";
      break;
    case PLAY_INSUFFICIENT_MATERIAL:
      line = "1/2-1/2 {Insufficient material}\n";
      break;
    // Shares the switch with the play_move codes, so its value must differ from theirs or the case
    // labels clash.
    case RESIGN_CODE:
      line = "resign\n";
      break;
    default:
      break;
  }
  if (!line.empty()) output_text(line);
  // Tests the code, not the line, so a nonzero code that printed nothing still flushes.
  if (code != 0) flush_game_log();
}
