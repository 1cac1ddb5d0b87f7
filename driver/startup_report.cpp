/*
 * Builds, as strings, the text that --help prints, and holds two choices that real start-up shares
 * with it. configured_settings gathers the settings and the caller lays the command-line options
 * over them; the describe functions then read that result and leave it unchanged. start_engine
 * also goes through configured_settings and book_in_use, so a change to either alters play as well
 * as the report. describe_files and describe_problems each examine the book and survey the
 * tablebase directories for themselves, so either can be called alone and in any order.
 */
#include "driver/startup_report.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "driver/book.h"
#include "driver/game_log.h"
#include "driver/startup.h"
#include "platform/console_input.h"
#include "platform/system_memory.h"
#include "platform/tablebase.h"
#include "search/transposition.h"

namespace {

constexpr int32_t MEGABYTE_SHIFT = 20;
constexpr int32_t BYTES_PER_CACHE_MEGABYTE = 1048576;
constexpr double SCORE_UNITS_PER_PAWN = 400.0;

// One "  name  value" line, the values in one column.
std::string item(const std::string& name, const std::string& value) {
  // The two leading blanks count toward the column: "configuration" makes 15 characters and gets 2
  // blanks more. A name of 15 characters or longer still gets one blank, and the comparison keeps
  // the unsigned subtraction from wrapping.
  std::string line = "  " + name;
  constexpr size_t VALUE_COLUMN = 17;
  line.append(line.size() < VALUE_COLUMN ? VALUE_COLUMN - line.size() : 1, ' ');
  return line + value + "\n";
}

// init_tablebases prints the refusal as it stands, while item ends the line itself; a line end
// left in the text would break the report's layout.
std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Where an xboard session would write its log, and why there.
std::string xboard_log_line(const EngineFiles& files) {
  // The same list that start_engine keeps for open_session_game_log, so the report and a session
  // look in the same places in the same order.
  const std::vector<std::string> directories = game_log_directories(files);
  const std::string log = expected_session_log(directories);
  if (log.empty()) {
    std::string places = "the working directory";
    if (!files.log_fallback_directory.empty()) places += " or " + files.log_fallback_directory;
    return "xboard: none (no file can be made in " + places + ": the engine plays without a log)";
  }
  const std::filesystem::path path(log);
  const std::filesystem::path fallback(files.log_fallback_directory);
  // A bare file name has an empty parent path, which would equal an empty fallback, hence the
  // first test. This case comes before the one for a log in use, so a log in the fallback
  // directory is explained by its directory even when its name is a numbered one.
  if (!fallback.empty() && path.parent_path() == fallback)
    return "xboard: " + log + " (the working directory cannot take a file)";
  const std::string where = absolute_file_name(files, log);
  if (path.filename() != files.log) return "xboard: " + where + " (" + files.log + " is in use)";
  return "xboard: " + where + " (" + numbered_game_log(2) + ", -3 ... while another engine holds it)";
}

std::string configuration_line(const EngineFiles& files) {
  // The origin decides here, not whether the name is empty, and the full path shows which of the
  // possible files was taken.
  if (files.configuration_origin != FileOrigin::NOT_FOUND) return absolute_file_name(files, files.configuration);
  std::string places = std::string("none: no ") + CONFIGURATION_FILE + " in the working directory";
  if (!files.user_configuration.empty()) places += " or " + files.user_configuration;
  return places + " (every setting has its default)";
}

constexpr char WITHOUT_A_BOOK[] = "the engine plays without a book";

std::string book_line(const EngineFiles& files, const StartupSettings& settings) {
  const BookChoice book = book_in_use(files, settings);
  // Reached when BOOK or -b was given without a name; book_given_by then says which of them
  // switched the book off.
  if (book.path.empty()) return "none: " + settings.book_given_by + " names no file (" + WITHOUT_A_BOOK + ")";
  // Only a book nobody asked for is explained by the places searched. One that was named goes on
  // to the examination, whose MISSING case gives the reason for that very file.
  if (!settings.book_given && files.book_origin == FileOrigin::NOT_FOUND) {
    std::string text = std::string("none: no ") + files.book + " in the working directory";
    if (!files.data_directory.empty()) text += " or " + files.data_directory;
    return text + " (" + WITHOUT_A_BOOK + ")";
  }
  const std::string name = printable_echo(absolute_file_name(files, book.path));
  const BookExamination examination = examine_book(book.path);
  switch (examination.kind) {
    case BookKind::ENGINE_BOOK:
      return name + (book.learns ? " (results of xboard games are learnt into it)" : " (installed: read only, no learning)");
    case BookKind::POLYGLOT_BOOK:
      return name + " (a polyglot book of " + std::to_string(examination.entries) + " entries: read only, no learning)";
    case BookKind::MISSING:
      return name + " (not found: " + examination.reason + "; " + WITHOUT_A_BOOK + ")";
    // Takes REFUSED and any kind added later without a case of its own.
    default:
      return name + " (refused: " + examination.reason + "; " + WITHOUT_A_BOOK + ")";
  }
}

std::string tables_text(int32_t tables) {
  return tables == 1 ? "1 table" : std::to_string(tables) + " tables";
}

}  // namespace

BookChoice book_in_use(const EngineFiles& files, const StartupSettings& settings) {
  // A named book replaces the found one entirely, even when the name is empty, and is marked as
  // learning whatever files.book_learns says. The flag matters in book_line for the engine's own
  // format only; a polyglot book is reported as read only either way.
  if (settings.book_given) return {settings.book, true};
  return {files.book, files.book_learns};
}

StartupSettings configured_settings(const EngineFiles& files) {
  StartupSettings settings;
  // No configuration file is a normal start: the defaults are returned and no problem is recorded.
  if (files.configuration.empty()) return settings;
  std::string reason;
  // The text has no subject because describe_problems puts the configuration file's name before
  // each entry.
  if (!read_configuration_file(files.configuration.c_str(), settings, &reason))
    settings.configuration_problems.push_back("cannot be read (" + reason + "): every setting has its default");
  return settings;
}

std::string engine_usage() {
  // The ranges and defaults in this text are written out by hand, not taken from constants, so
  // they must be changed together with the code that applies them.
  return "usage: trevask [-bBOOK] [-dDIRS] [-hN] [-tSECONDS] [-pPOSITIONFILE | -fGAMEFILE]\n"
         "       trevask --help | --version\n"
         "       trevask bench [DEPTH] [--threads N]\n"
         "A chess engine for chess interfaces, on standard input and output: it speaks the\n"
         "xboard protocol, version 2, or UCI when the first line it reads is \"uci\". Both\n"
         "read the configuration, the opening book and the tablebases listed below; only an\n"
         "xboard session learns into the book and writes a game log. Each value follows its\n"
         "letter without a blank; the options override the configuration file.\n"
         "options:\n"
         "  -bFILE         the opening book, the engine's own or a polyglot book (-b alone: none)\n"
         "  -dDIRS         endgame tablebase directories, separated by ';' or ','\n"
         "  -hN            transposition table of 2^N entries of 16 bytes (19 to 31)\n"
         "  -tSECONDS      thinking time of -p and -f (6 seconds by default)\n"
         "  -pFILE         analyse the position of a position file, then exit\n"
         "  -fFILE         analyse the position after the moves of a game file, then exit\n"
         "  --help         this text, and the files the engine would use here\n"
         "  --version      the engine's name and version\n"
         "  bench          the search benchmark to DEPTH (1 to 30, 8 by default) with N\n"
         "                 threads, ending with its nodes and node rate\n";
}

std::string describe_files(const EngineFiles& files, const StartupSettings& settings) {
  std::string text = "files (working directory " +
                     (files.working_directory.empty() ? std::string("unknown") : files.working_directory) + "):\n";
  text += item("configuration", configuration_line(files));
  text += item("opening book", book_line(files, settings));
  // Follows init_tablebases, which returns before setting up the kit when the path was refused;
  // the directories are then not surveyed either.
  if (!settings.tb_path_refusal.empty()) {
    text += item("tablebases", "not used: " + without_line_end(settings.tb_path_refusal));
  } else {
    const std::vector<TbDirectoryTables> survey = tb_directory_tables(settings.tb_path.c_str());
    // An empty survey gives one "none" line; otherwise each directory has its own line, including
    // one with 0 tables.
    if (survey.empty()) text += item("tablebases", "none");
    for (const TbDirectoryTables& directory : survey)
      text += item("tablebases", printable_echo(directory.directory) + ": " + tables_text(directory.tables));
  }
  text += item("game log", xboard_log_line(files));
  // The empty name pads to the value column, so this reads as a second line of the game log entry.
  text += item("", "UCI: none (a UCI session writes no log)");
  return text;
}

std::string describe_settings(const StartupSettings& settings) {
  std::string text = "settings:\n";
  const int32_t exponent = tt_configured_exponent(settings.table_exponent);
  // 0 is what a missing key leaves.
  std::string table = settings.table_exponent == 0 ? std::string("not set") : std::to_string(settings.table_exponent);
  // Shown only when the value in effect differs from the configured one, so a missing key reads
  // "not set, taken as" and the exponent used.
  if (exponent != settings.table_exponent) table += ", taken as " + std::to_string(exponent);
  table += ": 2^" + std::to_string(exponent) + " entries of " + std::to_string(sizeof(TtEntry)) + " bytes, " +
           std::to_string(tt_table_bytes(exponent) >> MEGABYTE_SHIFT) + " MB";
  const uint64_t memory = physical_memory_bytes();
  // A memory size of 0 skips the note; compared as it stands, it would make every table look too
  // large.
  if (memory != 0 && tt_table_bytes(exponent) > memory)
    table += " (more than this machine's " + std::to_string(memory >> MEGABYTE_SHIFT) + " MB: a smaller table is made)";
  text += item("HASHTABLE", table);
  text += item("TABLEBASE", settings.tb_path.empty() ? "none" : printable_echo(settings.tb_path));
  // Bounded first, so this is the size the kit is given: 500000 shows as 1 MB and 100000000 as 64
  // MB. The division drops the fraction, so 3000000 shows as 2 MB.
  const int32_t cache = tablebase_cache_size(settings.tb_cache_bytes);
  text += item("TB_CACHE_SIZE", std::to_string(cache / BYTES_PER_CACHE_MEGABYTE) + " MB");
  char draw[64];
  // A draw score of 100 gives "0.25 pawns (100 score units)".
  std::snprintf(draw, sizeof draw, "%.2f pawns (%d score units)", settings.draw_score / SCORE_UNITS_PER_PAWN,
                static_cast<int>(settings.draw_score));
  text += item("NULLEVAL", draw);
  text += item("THREADS", std::to_string(settings.threads) + " search threads");
  if (settings.book_given)
    text += item("BOOK", settings.book.empty() ? std::string("empty: no book")
                                               : printable_echo(settings.book) +
                                                     (settings.book_given_by == "-b" ? " (from -b)" : ""));
  else
    text += item("BOOK", "not set: " + std::string(DEFAULT_BOOK_FILE) + " as found");
  text += item("UCI_OWNBOOK", settings.uci_own_book ? "1: UCI sessions play from the book"
                                                    : "0: UCI sessions leave the book to the interface");
  return text;
}

std::string describe_problems(const EngineFiles& files, const StartupSettings& settings) {
  std::vector<std::string> problems;
  for (const std::string& problem : settings.configuration_problems)
    problems.push_back(std::string(CONFIGURATION_FILE) + " " + problem);
  const BookChoice book = book_in_use(files, settings);
  // An empty path means playing without a book was chosen, which is no problem.
  if (!book.path.empty()) {
    const BookExamination examination = examine_book(book.path);
    const std::string name = printable_echo(absolute_file_name(files, book.path));
    if (examination.kind == BookKind::REFUSED)
      problems.push_back("opening book " + name + " refused: " + examination.reason);
    // A missing book counts only when BOOK or -b named it; without one the engine simply plays
    // bookless. A refused book is listed above in both cases.
    if (examination.kind == BookKind::MISSING && settings.book_given)
      problems.push_back("opening book " + name + " (" + settings.book_given_by + ") not found: " +
                         examination.reason);
  }
  if (settings.tb_path_refusal.empty()) {
    for (const TbDirectoryTables& directory : tb_directory_tables(settings.tb_path.c_str()))
      if (directory.tables == 0) problems.push_back("tablebase directory " + printable_echo(directory.directory) + " holds no tables");
  }
  if (problems.empty()) return "problems: none\n";
  std::string text = "problems:\n";
  for (const std::string& problem : problems) text += "  " + problem + "\n";
  return text;
}
