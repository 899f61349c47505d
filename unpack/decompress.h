#pragma once

#include <stdint.h>

enum class Outcome { success, data_error };

struct Decompressed {
  Outcome outcome;
  uint32_t bytes_written;  // meaningful on success
};

// Unpacks the data behind the header to the load address, until unpacked_size bytes are written or
// the end marker is met. It is a data error if the input runs out, if a match reaches back before
// the output's start, or if the output would run into the loader.
[[nodiscard]] Decompressed decompress_kernel();
