/*
 * Settles which configuration file, book and log directory the engine uses. find_engine_files
 * drives the rest: the executable's path is compared with the install layout, the outcome decides
 * whether the installation's data directory and the user's configuration count at all, and then
 * the first candidate that exists wins. Paths are handled as text, and the file system is only
 * asked whether something exists, so nothing is created here.
 */
#include "driver/file_locations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "driver/book.h"
#include "platform/executable_path.h"

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a failed look-up, such as a directory without search permission,
// from throwing; it counts as not there.
bool is_directory_here(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool exists_here(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// The prefix of an installation whose binary directory is `directory`;
// empty when the directory is not the layout's binary directory of any.
fs::path prefix_of(const fs::path& directory, const InstallLayout& layout) {
  const fs::path binary = fs::path(layout.binary_directory).lexically_normal();
  if (binary.empty()) return {};
  // An absolute binary directory leaves no prefix to work out. The root stands in for it, because
  // callers read an empty path as "not installed".
  if (binary.is_absolute()) return directory == binary ? fs::path("/") : fs::path();
  // Compare the binary directory's components with the last ones of the
  // executable's directory.
  fs::path prefix = directory;
  // Walks the layout's components from the last to the first, taking one off the directory for
  // each match. With "bin", /opt/x/bin gives /opt/x, while /opt/x/build fails at the first
  // comparison and gives an empty path.
  for (auto part = binary.end(); part != binary.begin();) {
    --part;
    if (part->empty()) continue;  // a trailing separator
    if (prefix.filename() != *part) return {};
    prefix = prefix.parent_path();
  }
  return prefix;
}

}  // namespace

InstallLayout configured_install_layout() {
  return {TREVASK_INSTALL_BINDIR, TREVASK_INSTALL_DATADIR, TREVASK_INSTALL_FULL_DATADIR};
}

bool runs_installed(const std::string& executable, const InstallLayout& layout) {
  if (executable.empty()) return true;
  return !prefix_of(fs::path(executable).lexically_normal().parent_path(), layout).empty();
}

std::string installed_data_directory(const std::string& executable, const InstallLayout& layout) {
  if (!runs_installed(executable, layout)) return {};
  const fs::path configured = fs::path(layout.full_data_directory) / ENGINE_DIRECTORY_NAME;
  if (!executable.empty()) {
    const fs::path prefix = prefix_of(fs::path(executable).lexically_normal().parent_path(), layout);
    // An absolute data directory holds wherever the binary lies; a relative one moves with the
    // prefix, so a relocated installation still finds its own data.
    const fs::path data = fs::path(layout.data_directory).is_absolute()
                              ? fs::path(layout.data_directory)
                              : prefix / layout.data_directory;
    const fs::path beside = data / ENGINE_DIRECTORY_NAME;
    if (is_directory_here(beside)) return beside.lexically_normal().string();
  }
  // Reached when the executable's path is unknown or nothing lies beside the binary.
  return is_directory_here(configured) ? configured.lexically_normal().string() : std::string();
}

std::string user_configuration_file(const char* xdg_config_home, const char* home) {
  fs::path base;
  // The null test must come first, since a path cannot be built from a null pointer. An empty
  // string is not absolute, so it falls through to HOME as well.
  if (xdg_config_home != nullptr && fs::path(xdg_config_home).is_absolute()) {
    base = xdg_config_home;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".config";
  } else {
    return {};
  }
  return (base / ENGINE_DIRECTORY_NAME / CONFIGURATION_FILE).lexically_normal().string();
}

std::string user_state_directory(const char* xdg_state_home, const char* home) {
  fs::path base;
  if (xdg_state_home != nullptr && fs::path(xdg_state_home).is_absolute()) {
    base = xdg_state_home;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return (base / ENGINE_DIRECTORY_NAME).lexically_normal().string();
}

std::string numbered_game_log(int32_t number) {
  if (number <= 1) return GAME_LOG_FILE;
  const std::string name = GAME_LOG_FILE;
  // Splits at the last dot: for 2, "trevask" and ".log" become trevask-2.log.
  const size_t extension = name.rfind('.');
  return name.substr(0, extension) + "-" + std::to_string(number) + name.substr(extension);
}

EngineFiles find_engine_files() {
  EngineFiles files;
  files.working_directory = working_directory_path();
  const std::string executable = own_executable_path();
  const InstallLayout layout = configured_install_layout();
  files.installed = runs_installed(executable, layout);
  files.data_directory = installed_data_directory(executable, layout);
  // Left empty for an engine that is not installed, which rules out the user's configuration in
  // the choice below.
  if (files.installed)
    files.user_configuration = user_configuration_file(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  // Set whether installed or not, as any engine may run in a directory it cannot write to.
  files.log_fallback_directory = user_state_directory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));

  if (exists_here(CONFIGURATION_FILE)) {
    files.configuration = CONFIGURATION_FILE;
    files.configuration_origin = FileOrigin::WORKING_DIRECTORY;
  } else if (!files.user_configuration.empty() && exists_here(files.user_configuration)) {
    files.configuration = files.user_configuration;
    files.configuration_origin = FileOrigin::USER_CONFIGURATION;
  }

  files.book = DEFAULT_BOOK_FILE;
  if (exists_here(DEFAULT_BOOK_FILE)) {
    files.book_origin = FileOrigin::WORKING_DIRECTORY;
  } else if (!files.data_directory.empty() && exists_here(fs::path(files.data_directory) / DEFAULT_BOOK_FILE)) {
    files.book = (fs::path(files.data_directory) / DEFAULT_BOOK_FILE).string();
    files.book_origin = FileOrigin::INSTALLATION;
    // Only the installed book turns learning off; the default stays true, also when no book was
    // found.
    files.book_learns = false;
  }
  return files;
}

std::string absolute_file_name(const EngineFiles& files, const std::string& name) {
  const fs::path path(name);
  // Without a known working directory the name stays relative, which still opens the same file
  // from there.
  if (path.is_absolute() || files.working_directory.empty()) return name;
  return (fs::path(files.working_directory) / path).lexically_normal().string();
}
