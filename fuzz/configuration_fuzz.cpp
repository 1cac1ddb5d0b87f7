// The configuration file trevask.cfg as start-up reads it, and the
// tablebase directory text it gives to the tablebase kit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/configuration.h"
#include "driver/startup.h"
#include "fuzz/fuzz_support.h"
#include "platform/tablebase.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartupSettings settings;
  std::FILE* file = fuzz_open_bytes(data, size);
  read_configuration(file, settings);
  std::fclose(file);

  fuzz_require(settings.tb_path.size() <= TB_PATH_LIMIT, "the tablebase directory text fits its buffer");
  fuzz_require(settings.tb_path_refusal.empty() || settings.tb_path.empty(),
               "a refused directory leaves no directory");
  fuzz_require(settings.threads >= FEWEST_THREADS && settings.threads <= MOST_THREADS, "THREADS is 1 to 64");
  for (const std::string& problem : settings.configuration_problems)
    for (const char c : problem)
      fuzz_require((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F,
                   "a problem quotes no control byte raw but a tab");
  const int32_t cache = tablebase_cache_size(settings.tb_cache_bytes);
  fuzz_require(cache >= 1048576 && cache <= 67108864, "the tablebase cache is 1 MB to 64 MB");

  // The kit reads the directories the text names; it finds tables only in
  // a directory of tables, and is then released again.
  tb_init_paths(settings.tb_path.c_str());
  tb_release();
  return 0;
}
