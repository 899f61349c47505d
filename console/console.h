// The serial console. Text passes between these routines as a pointer and a count.
#pragma once

#include <stdint.h>

extern "C" {

// Prints a format. A conversion is
//
//   % [l] [-] [0] [width] [.precision] character
//
// in this order; 'l' and the precision have no effect. The characters d D u U o O x X b c s each
// take one 32-bit word; any other prints itself. A literal run or a field of more than 256 bytes
// prints a fatal message and hangs.
void console_printf(const char* format, ...);

// console_printf with its arguments as consecutive words.
void lp_Print(const char* format, const uint32_t* args);

// Writes value in a base from 2 to 36, with a '-' if negative is set, and fills up to width: with
// spaces behind it if left_justify is set, else with pad_char in front. Returns the field's size
// and writes no terminator. buffer must hold width bytes, and the number, which can take 33.
int format_number(char* buffer, uint32_t value, uint32_t base, int negative, int width,
                  int left_justify, char pad_char, int upper_case);

// Sends length bytes, with a carriage return after each line feed. A lone NUL is dropped: lp_Print
// ends every format with one. context is not used.
void console_output(uint32_t context, const char* text, int length);

// Writes one word to the UART, which the board's boot loader must have set up. Waits for the
// transmit register to be empty both before and after, without a time-out.
void serial_put_char(uint32_t character);
}

// Stops for good: interrupts are off, so only a reset ends this.
[[noreturn, gnu::always_inline]] inline void hang() {
  // C++20 lets a compiler remove an endless loop that does nothing.
  for (;;) asm volatile("");
}
