#include "tests/support/streams.h"

#include <LzmaEnc.h>

#include <bit>
#include <cstdlib>
#include <random>

#include "tests/support/process.h"

namespace {

Bytes with_field(Bytes stream, size_t offset, size_t size, uint64_t value) {
  for (size_t i = 0; i < size; ++i) stream.at(offset + i) = static_cast<uint8_t>(value >> 8 * i);
  return stream;
}

}  // namespace

Bytes sample_bytes(size_t size) {
  std::mt19937 random(size);
  Bytes bytes;
  while (bytes.size() < size) {
    for (int count = 1 + random() % 4; count > 0; --count) bytes.push_back(uint8_t(random()));
    const size_t distance = 1 + random() % bytes.size();
    for (int count = random() % 20; count > 0; --count) {
      bytes.push_back(bytes[bytes.size() - distance]);
    }
  }
  return cut_to(bytes, size);
}

Bytes random_bytes(size_t size) {
  std::mt19937 random(size);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

Bytes pack(const Bytes& kernel, const Packing& packing) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.dictSize = 1 << 16;
  props.lc = packing.lc;
  props.lp = packing.lp;
  props.pb = packing.pb;
  ISzAlloc heap = {[](void*, size_t size) { return std::malloc(size); },
                   [](void*, void* block) { std::free(block); }};

  Bytes stream(header_size + kernel.size() * 2 + 64);
  SizeT props_size = LZMA_PROPS_SIZE;
  SizeT data_size = stream.size() - header_size;
  if (LzmaEncode(&stream[header_size], &data_size, kernel.data(), kernel.size(), &props,
                 stream.data(), &props_size, packing.end_marker, nullptr, &heap, &heap) != SZ_OK) {
    fail("The encoder failed.");
  }
  return with_size(cut_to(stream, header_size + data_size), kernel.size());
}

Bytes with_byte(Bytes stream, size_t offset, uint8_t value) {
  return with_field(std::move(stream), offset, 1, value);
}

Bytes with_dictionary(Bytes stream, uint32_t size) {
  return with_field(std::move(stream), 1, 4, size);
}

Bytes with_size(Bytes stream, uint64_t size) {
  return with_field(std::move(stream), 5, 8, size);
}

Bytes cut_to(Bytes stream, size_t length) {
  stream.resize(length);
  return stream;
}

Symbols& Symbols::literals(const std::string& text) {
  if (state_ != 0) fail("A literal after a match is coded against that match; this cannot.");
  for (const uint8_t byte : text) {
    bit("is match", state_, false);
    tree("literal", 8, byte);
  }
  return *this;
}

Symbols& Symbols::match(uint64_t distance, unsigned length) {
  bit("is match", state_, true);
  bit("is repeat", state_, false);
  short_length("match", length);
  state_ = state_ < 7 ? 7 : 10;

  // The slot holds the position of the highest bit and the bit below it; the rest follow.
  const auto coded = static_cast<uint32_t>(distance - 1);
  const int rest = coded < 4 ? 0 : std::bit_width(coded) - 2;
  const unsigned slot = 2 * rest + (coded >> rest);
  tree("slot " + std::to_string(std::min(length - 2, 3u)), 6, slot);
  if (slot < 14) {
    reverse_tree("rest " + std::to_string(slot), rest, coded);
  } else {
    for (int i = rest - 1; i >= 4; --i) narrow(coded >> i & 1 ? range_ / 2 : 0, range_ / 2);
    reverse_tree("align", 4, coded);
  }
  return *this;
}

Symbols& Symbols::repeat(unsigned recent, unsigned length) {
  start_repeat(recent == 0);
  if (recent == 0) bit("has length", state_, true);
  if (recent >= 1) bit("older than 1", state_, recent > 1);
  if (recent >= 2) bit("older than 2", state_, recent > 2);
  short_length("repeat", length);
  state_ = state_ < 7 ? 8 : 11;
  return *this;
}

Symbols& Symbols::one_byte_repeat() {
  start_repeat(true);
  bit("has length", state_, false);
  state_ = state_ < 7 ? 9 : 11;
  return *this;
}

Bytes Symbols::stream(uint64_t size) const {
  return concat(with_size(with_dictionary(Bytes(header_size), 1 << 16), size), low_);
}

void Symbols::start_repeat(bool most_recent) {
  bit("is match", state_, true);
  bit("is repeat", state_, true);
  bit("older than 0", state_, !most_recent);
}

void Symbols::short_length(const std::string& model, unsigned length) {
  bit(model + " is long", 0, false);
  tree(model + " length", 3, length - 2);
}

void Symbols::tree(const std::string& model, int bits, unsigned value) {
  for (unsigned node = 1; bits-- > 0;) {
    const bool next = value >> bits & 1;
    bit(model, node, next);
    node = 2 * node + next;
  }
}

void Symbols::reverse_tree(const std::string& model, int bits, unsigned value) {
  unsigned reversed = 0;
  for (int i = 0; i < bits; ++i) reversed = 2 * reversed + (value >> i & 1);
  tree(model, bits, reversed);
}

void Symbols::bit(const std::string& model, unsigned index, bool value) {
  uint32_t& probability = probabilities_.try_emplace({model, index}, 1024).first->second;
  const uint32_t bound = (range_ >> 11) * probability;
  if (value) {
    narrow(bound, range_ - bound);
    probability -= probability >> 5;
  } else {
    narrow(0, bound);
    probability += (2048 - probability) >> 5;
  }
}

void Symbols::narrow(uint32_t offset, uint32_t range) {
  uint64_t carry = offset;
  for (auto byte = low_.rbegin(); carry != 0; ++byte, carry >>= 8) {
    carry += *byte;
    *byte = static_cast<uint8_t>(carry);
  }
  shifted_ = range < 1 << 24;
  range_ = shifted_ ? range << 8 : range;
  if (shifted_) low_.push_back(0);
}
