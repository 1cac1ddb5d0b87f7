/*
 * Asks the system for two paths, turning a reported failure into an empty string instead of an
 * exception.
 */
#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

std::string own_executable_path() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  // A link target that is not an absolute path also counts as unknown.
  if (error || !path.is_absolute()) return {};
  return path.string();
}

std::string working_directory_path() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  if (error) return {};
  return path.string();
}
