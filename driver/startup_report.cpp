#include "driver/startup_report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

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
  std::string line = "  " + name;
  constexpr size_t VALUE_COLUMN = 17;
  line.append(line.size() < VALUE_COLUMN ? VALUE_COLUMN - line.size() : 1, ' ');
  return line + value + "\n";
}

std::string without_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool can_write_log(const EngineFiles& files) {
  std::error_code error;
  if (std::filesystem::exists(files.log, error)) return ::access(files.log.c_str(), W_OK) == 0;
  return ::access(".", W_OK) == 0;
}

std::string configuration_line(const EngineFiles& files) {
  if (files.configuration_origin != FileOrigin::NOT_FOUND) return absolute_file_name(files, files.configuration);
  std::string places = std::string("none: no ") + CONFIGURATION_FILE + " in the working directory";
  if (!files.user_configuration.empty()) places += " or " + files.user_configuration;
  return places + " (every setting has its default)";
}

std::string book_line(const EngineFiles& files) {
  switch (files.book_origin) {
    case FileOrigin::WORKING_DIRECTORY:
      return absolute_file_name(files, files.book) + " (results of games are learnt into it)";
    case FileOrigin::INSTALLATION:
      return files.book + " (installed: read only, no learning)";
    default: {
      std::string text = std::string("none: no ") + files.book + " in the working directory";
      if (!files.data_directory.empty()) text += " or " + files.data_directory;
      return text + " (the engine plays without a book)";
    }
  }
}

std::string tables_text(int32_t tables) {
  return tables == 1 ? "1 table" : std::to_string(tables) + " tables";
}

}  // namespace

StartupSettings configured_settings(const EngineFiles& files) {
  StartupSettings settings;
  if (files.configuration.empty()) return settings;
  if (!read_configuration_file(files.configuration.c_str(), settings))
    settings.configuration_problems.push_back("cannot be read: every setting has its default");
  return settings;
}

std::string engine_usage() {
  return "usage: trevask [-dDIRS] [-hN] [-tSECONDS] [-pPOSITIONFILE | -fGAMEFILE]\n"
         "       trevask --help | --version\n"
         "A chess engine for xboard-compatible interfaces: it speaks the xboard protocol,\n"
         "version 2, on standard input and output. Each value follows its letter without\n"
         "a blank; the options override the configuration file.\n"
         "options:\n"
         "  -dDIRS         endgame tablebase directories, separated by ';' or ','\n"
         "  -hN            transposition table of 2^N entries of 16 bytes (19 to 31)\n"
         "  -tSECONDS      thinking time of -p and -f (6 seconds by default)\n"
         "  -pFILE         analyse the position of a position file, then exit\n"
         "  -fFILE         analyse the position after the moves of a game file, then exit\n"
         "  --help         this text, and the files the engine would use here\n"
         "  --version      the engine's name and version\n";
}

std::string describe_files(const EngineFiles& files, const StartupSettings& settings) {
  std::string text = "files (working directory " +
                     (files.working_directory.empty() ? std::string("unknown") : files.working_directory) + "):\n";
  text += item("configuration", configuration_line(files));
  text += item("opening book", book_line(files));
  if (!settings.tb_path_refusal.empty()) {
    text += item("tablebases", "not used: " + without_line_end(settings.tb_path_refusal));
  } else {
    const std::vector<TbDirectoryTables> survey = tb_directory_tables(settings.tb_path.c_str());
    if (survey.empty()) text += item("tablebases", "none");
    for (const TbDirectoryTables& directory : survey)
      text += item("tablebases", printable_echo(directory.directory) + ": " + tables_text(directory.tables));
  }
  std::string log = absolute_file_name(files, files.log);
  if (!can_write_log(files)) log += " (cannot be written: the engine plays without a log)";
  text += item("game log", log);
  return text;
}

std::string describe_settings(const StartupSettings& settings) {
  std::string text = "settings:\n";
  const int32_t exponent = tt_configured_exponent(settings.table_exponent);
  // 0 is what a missing key leaves.
  std::string table = settings.table_exponent == 0 ? std::string("not set") : std::to_string(settings.table_exponent);
  if (exponent != settings.table_exponent) table += ", taken as " + std::to_string(exponent);
  table += ": 2^" + std::to_string(exponent) + " entries of " + std::to_string(sizeof(TtEntry)) + " bytes, " +
           std::to_string(tt_table_bytes(exponent) >> MEGABYTE_SHIFT) + " MB";
  const uint64_t memory = physical_memory_bytes();
  if (memory != 0 && tt_table_bytes(exponent) > memory)
    table += " (more than this machine's " + std::to_string(memory >> MEGABYTE_SHIFT) + " MB: a smaller table is made)";
  text += item("HASHTABLE", table);
  text += item("TABLEBASE", settings.tb_path.empty() ? "none" : printable_echo(settings.tb_path));
  const int32_t cache = tablebase_cache_size(settings.tb_cache_bytes);
  text += item("TB_CACHE_SIZE", std::to_string(cache / BYTES_PER_CACHE_MEGABYTE) + " MB");
  char draw[64];
  std::snprintf(draw, sizeof draw, "%.2f pawns (%d score units)", settings.draw_score / SCORE_UNITS_PER_PAWN,
                static_cast<int>(settings.draw_score));
  text += item("NULLEVAL", draw);
  text += item("THREADS", std::to_string(settings.threads) + " search threads");
  return text;
}

std::string describe_problems(const StartupSettings& settings) {
  std::vector<std::string> problems;
  for (const std::string& problem : settings.configuration_problems)
    problems.push_back(std::string(CONFIGURATION_FILE) + " " + problem);
  if (settings.tb_path_refusal.empty()) {
    for (const TbDirectoryTables& directory : tb_directory_tables(settings.tb_path.c_str()))
      if (directory.tables == 0) problems.push_back("tablebase directory " + printable_echo(directory.directory) + " holds no tables");
  }
  if (problems.empty()) return "problems: none\n";
  std::string text = "problems:\n";
  for (const std::string& problem : problems) text += "  " + problem + "\n";
  return text;
}
