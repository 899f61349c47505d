// The loader's addresses and variables. The addresses are symbols of the link: loader.ld sets them
// by its rules, and nothing computes them at run time.
#pragma once

#include <stdint.h>

// The decoder's parameters, from the stream's properties byte.
struct DecoderProps {
  uint32_t lc;              // literal context bits, 0 to 8
  uint32_t lp;              // literal position bits, 0 to 4
  uint32_t pb;              // position bits, 0 to 4
  uint32_t* probabilities;  // where the workspace is
};

extern "C" {

// The build's settings.
extern uint8_t load_address[];  // the image is loaded here, and the kernel unpacked over it
extern uint8_t link_address[];  // the loader's copy begins here; the kernel must end by then
extern volatile uint32_t uart_base[];

// The compressed kernel, in the copy.
extern const uint8_t stream_start[];
extern const uint8_t image_end[];

// From the stack's top upwards: 1846 + 768 * 2^(lc + lp) entries.
extern uint32_t probability_workspace[];

// The eight variable words, in their order in memory; startup zeroes them. They are volatile so
// that each is written when the code says so: on a board that hangs, they show how far it came.
//
// The cursor and the count are set together and move together, so their sum is always image_end.
extern volatile uint32_t stream_remaining;
extern const uint8_t* volatile stream_cursor;
extern volatile DecoderProps decoder_props;
extern volatile uint32_t unpacked_size;
extern volatile uint32_t kernel_load_address;
}

inline uint32_t address_of(const void* place) {
  return reinterpret_cast<uintptr_t>(place);
}

// The most that can be unpacked without overwriting the loader.
inline uint32_t kernel_room() {
  return address_of(link_address) - address_of(load_address);
}
