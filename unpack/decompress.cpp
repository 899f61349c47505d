// The one file that knows the LZMA SDK. Its decoder is used unchanged and steered from outside:
// it is stricter than the loader in three places, and more forgiving in one.

#include "unpack/decompress.h"

#include <LzmaDec.h>

#include "image/memory_map.h"

namespace {

static_assert(sizeof(CLzmaProb) == sizeof(uint32_t), "the SDK must be built with _LZMA_PROB32");

// The range coder starts on five bytes.
constexpr uint32_t shortest_input = 5;

// What the SDK leaves in remainLen once it has met the end marker: the longest match, plus 1.
constexpr unsigned end_marker_met = 274;

// Points the decoder at our memory. It fills the workspace itself, before the first symbol.
void set_up(CLzmaDec& decoder, uint32_t output_limit) {
  decoder.prop.pb = decoder_props.pb;
  decoder.prop.lc = decoder_props.lc;
  decoder.prop.lp = decoder_props.lp;
  // The SDK holds distances to this size, but all that was written stays within our reach.
  decoder.prop.dicSize = UINT32_MAX;
  decoder.probs = probability_workspace;
  decoder.dic = load_address;
  decoder.dicBufSize = output_limit;
  LzmaDec_Init(&decoder);

  // The SDK insists on a zero for the first data byte, which the range coder shifts out unused.
  // Put one in as already read.
  decoder.tempBuf[0] = 0;
  decoder.tempBufSize = 1;
}

}  // namespace

Decompressed decompress_kernel() {
  const uint8_t* const input = stream_cursor;
  const uint32_t input_size = stream_remaining;
  decoder_props.probabilities = probability_workspace;
  if (input_size < shortest_input) return {Outcome::data_error, 0};

  // A size beyond the room, as when the header stores none, cannot end the decoding. Only the end
  // marker can, at the latest directly behind the room's last byte.
  const uint32_t size = unpacked_size;
  const bool needs_marker = size > kernel_room();
  const uint32_t output_limit = needs_marker ? kernel_room() : size;

  CLzmaDec decoder;
  set_up(decoder, output_limit);

  SizeT unread = input_size - decoder.tempBufSize;
  ELzmaStatus status;
  const SRes result =
      LzmaDec_DecodeToDic(&decoder, output_limit, input + decoder.tempBufSize, &unread,
                          needs_marker ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);

  // The result alone tells neither: the SDK reports an error at an end marker that leaves the range
  // coder's code other than 0, and SZ_OK when the input runs out.
  const bool met_marker = decoder.remainLen == end_marker_met;
  const bool met_size = !needs_marker && result == SZ_OK && status != LZMA_STATUS_NEEDS_MORE_INPUT;
  return {met_marker || met_size ? Outcome::success : Outcome::data_error, decoder.dicPos};
}
