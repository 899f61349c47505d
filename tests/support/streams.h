// Kernels and .lzma streams to put into images.
#pragma once

#include <map>

#include "image/tool/files.h"

constexpr size_t header_size = 13;
constexpr uint64_t size_not_stored = UINT64_MAX;

// Compressible bytes, with literals and with matches near and far. Always the same for one size.
Bytes sample_bytes(size_t size);

// Bytes that no encoder can shrink.
Bytes random_bytes(size_t size);

struct Packing {
  int lc = 1;
  int lp = 2;
  int pb = 2;
  bool end_marker = false;
};

// A stream from the SDK's encoder, with the true size in its header.
Bytes pack(const Bytes& kernel, const Packing& packing = {});

// The stream with one field changed.
Bytes with_byte(Bytes stream, size_t offset, uint8_t value);
Bytes with_dictionary(Bytes stream, uint32_t size);
Bytes with_size(Bytes stream, uint64_t size);
Bytes cut_to(Bytes stream, size_t length);

// Writes a stream symbol by symbol, also symbols that no encoder would. lc, lp and pb are 0. A
// literal can stand only before the first match or repeat.
class Symbols {
 public:
  Symbols& literals(const std::string& text);
  Symbols& match(uint64_t distance, unsigned length);  // length 2 to 9
  Symbols& repeat(unsigned recent, unsigned length);   // recent 0 to 3
  Symbols& one_byte_repeat();
  Symbols& end_marker() { return match(uint64_t{1} << 32, 2); }

  // Whether the range is below 2^24 now, so that a decoder that stops here wants one more byte.
  bool wants_final_byte() const { return shifted_; }

  Bytes stream(uint64_t size) const;

 private:
  void bit(const std::string& model, unsigned index, bool value);
  void tree(const std::string& model, int bits, unsigned value);
  void reverse_tree(const std::string& model, int bits, unsigned value);
  void start_repeat(bool most_recent);
  void short_length(const std::string& model, unsigned length);
  void narrow(uint32_t offset, uint32_t range);

  std::map<std::pair<std::string, unsigned>, uint32_t> probabilities_;
  unsigned state_ = 0;
  uint32_t range_ = UINT32_MAX;
  Bytes low_ = Bytes(5);  // the interval's lower end, big-endian; it is also the output
  bool shifted_ = false;
};
