#include "driver/protocol_choice.h"

#include <csignal>

#include "driver/command_loop.h"
#include "driver/startup.h"
#include "driver/uci_loop.h"
#include "driver/uci_options.h"
#include "platform/console_input.h"

namespace {
constexpr std::string_view UCI_GREETING = "uci";
constexpr std::string_view BLANKS = " \t\r\n\v\f";
}  // namespace

bool opens_uci_session(std::string_view line) {
  const size_t start = line.find_first_not_of(BLANKS);
  if (start == std::string_view::npos) return false;
  const size_t end = line.find_last_not_of(BLANKS);
  return line.substr(start, end - start + 1) == UCI_GREETING;
}

int run_session(Engine& engine, XboardState& state, const StartupSettings& settings, std::FILE* input) {
  // The first line is read as the xboard loop reads its lines, so that it
  // reaches that loop exactly as it would have read it.
  ConsoleLine first;
  if (!read_console_line(input, first.text, COMMAND_LINE_LIMIT, first.too_long)) {
    open_session_game_log();
    return run_command_loop(engine, state, input);
  }
  // A UCI session keeps no game log: the interface records its games.
  if (!first.too_long && opens_uci_session(first.text)) {
    // A UCI interface closes the engine's pipes as soon as it has sent
    // quit, while the search may still be writing an info line: that write
    // must fail quietly, not end the program by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    return run_uci_loop(engine, uci_settings_at_start(engine, settings), input, first.text);
  }
  open_session_game_log();
  return run_command_loop(engine, state, input, &first);
}
