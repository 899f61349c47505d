#include "unpack/stream_header.h"

#include "image/memory_map.h"

namespace {

constexpr uint32_t lc_values = 9;
constexpr uint32_t lp_values = 5;
constexpr uint32_t pb_values = 5;

uint32_t next_little_endian_word() {
  uint32_t word = 0;
  for (int shift = 0; shift < 32; shift += 8) word |= next_stream_byte() << shift;
  return word;
}

}  // namespace

[[gnu::noinline]] uint32_t next_stream_byte() {
  stream_remaining = stream_remaining - 1;
  const uint8_t* const cursor = stream_cursor;
  const uint8_t byte = *cursor;
  stream_cursor = cursor + 1;
  return byte;
}

HeaderVerdict read_stream_header() {
  const uint32_t properties = next_stream_byte();
  next_little_endian_word();  // the dictionary size: the output itself is our dictionary
  unpacked_size = next_little_endian_word();
  next_little_endian_word();  // the size's high word: no kernel has one

  if (properties >= lc_values * lp_values * pb_values) return HeaderVerdict::bad_properties;

  decoder_props.pb = properties / lc_values / lp_values;
  decoder_props.lp = properties / lc_values % lp_values;
  decoder_props.lc = properties % lc_values;
  return HeaderVerdict::accepted;
}
