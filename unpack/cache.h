// The processor's cache operations. startup.S shares the constants, which is why they are macros.
#pragma once

#define CACHE_LINE_SIZE 32
#define HIT_WRITEBACK_INV_D 0x15  // write a data-cache line back if it is dirty, then invalidate it
#define HIT_INVALIDATE_I 0x10     // invalidate an instruction-cache line

#ifndef __ASSEMBLER__

#include <stdint.h>

// Lets instruction fetch see what was stored in [start, start + size). size is at least 1.
inline void make_executable(uint32_t start, uint32_t size) {
  constexpr uint32_t line_mask = ~uint32_t{CACHE_LINE_SIZE - 1};
  const uint32_t last_line = (start + size - 1) & line_mask;

  for (uint32_t line = start & line_mask;; line += CACHE_LINE_SIZE) {
    __builtin_mips_cache(HIT_WRITEBACK_INV_D, reinterpret_cast<const void*>(line));
    __builtin_mips_cache(HIT_INVALIDATE_I, reinterpret_cast<const void*>(line));
    if (line == last_line) return;
  }
}

#endif
