#include "search/time_control.h"

std::atomic<int32_t> search_abort{0};
std::atomic<int32_t> time_up{0};
