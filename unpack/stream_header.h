// The 13-byte header of the compressed kernel, in the .lzma format:
//
//   0  properties: lc + 9 * lp + 45 * pb
//   1  dictionary size, 32 bits, little-endian
//   5  unpacked size, 64 bits, little-endian
#pragma once

#include <stdint.h>

enum class HeaderVerdict { accepted, bad_properties };

// Reads the whole header from stream_cursor and stores unpacked_size, whatever the verdict. If it
// is accepted, lc, lp and pb are in decoder_props.
[[nodiscard]] HeaderVerdict read_stream_header();

// Takes the byte at stream_cursor. There is no test for the end: the build refuses a short stream.
extern "C" uint32_t next_stream_byte();
