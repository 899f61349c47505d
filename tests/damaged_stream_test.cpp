// Whatever is done to a stream, the boot ends on one of its three roads and within its memory.

#include <lzma.h>

#include <random>

#include "tests/support/boot.h"

namespace {

// What liblzma makes of the stream; nothing if it refuses it.
Bytes second_opinion(const Bytes& stream) {
  lzma_stream decoder = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&decoder, 1 << 28) != LZMA_OK) fail("liblzma does not start.");
  Bytes output(1 << 20);
  decoder.next_in = stream.data();
  decoder.avail_in = stream.size();
  decoder.next_out = output.data();
  decoder.avail_out = output.size();
  output.resize(lzma_code(&decoder, LZMA_FINISH) == LZMA_STREAM_END ? decoder.total_out : 0);
  lzma_end(&decoder);
  return output;
}

Bytes damage(const Bytes& stream, uint32_t true_size, std::mt19937& random) {
  const auto flip_a_bit = [&](size_t first, size_t count) {
    const size_t offset = first + random() % count;
    return with_byte(stream, offset, stream[offset] ^ 1 << random() % 8);
  };
  switch (random() % 7) {
    case 0:
      return flip_a_bit(0, header_size);
    case 1:
      return flip_a_bit(header_size, stream.size() - header_size);
    case 2:  // damage near the end often goes unnoticed
      return flip_a_bit(stream.size() - 12, 12);
    case 3:
      return cut_to(stream, header_size + random() % (stream.size() - header_size));
    case 4:
      return with_byte(stream, 0, static_cast<uint8_t>(random()));
    case 5:
      return with_dictionary(stream, random() % (1 << 20));
    default:
      return with_size(stream, random() % (2 * true_size));
  }
}

TEST(DamagedStreams, EndOnOneOfTheThreeRoads) {
  const Bytes kernel = sample_bytes(1200);
  const Bytes originals[] = {pack(kernel),
                             with_size(pack(kernel, {.end_marker = true}), size_not_stored)};
  std::mt19937 random(9563);
  std::map<Road, int> roads;
  int compared = 0;

  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const Bytes stream = damage(originals[round % 2], kernel.size(), random);
    const Boot boot(stream);
    ++roads[boot.road];
    if (const Bytes expected = second_opinion(stream); !expected.empty()) {
      ++compared;
      EXPECT_EQ(boot.road, Road::kernel_started);
      EXPECT_EQ(boot.unpacked(), expected);
    }
  }

  // The damage must be varied enough to prove something.
  for (const Road road : {Road::kernel_started, Road::bad_properties, Road::data_error}) {
    EXPECT_GT(roads[road], 0);
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
