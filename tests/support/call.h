#pragma once

#include "board/board.h"

// Where a called routine returns to. Nothing is ever loaded there.
constexpr uint32_t return_address = 0x80000100;

// Makes ready to call a routine by the o32 convention: four words in a0 to a3, the rest on the
// stack. A run then ends at the breakpoint when the routine returns.
inline void prepare_call(Board& board, uint32_t routine, const std::vector<uint32_t>& words) {
  constexpr uint32_t stack = 0x80008000;
  for (uint32_t i = 0; i < words.size(); ++i) {
    if (i < 4) {
      board.set_reg(a0 + i, words[i]);
    } else {
      board.write_word(stack + 4 * i, words[i]);
    }
  }
  board.set_reg(sp, stack);
  board.set_reg(ra, return_address);
  board.breakpoint = return_address;
  board.pc = routine;
}
