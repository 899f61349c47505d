// Whole files as bytes. Every failure is a std::runtime_error whose text is a sentence for the
// user.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

template <typename... Pieces>
[[noreturn]] void fail(const Pieces&... pieces) {
  std::ostringstream sentence;
  (sentence << ... << pieces);
  throw std::runtime_error(sentence.str());
}

// As 0x80060000.
std::string hex(uint32_t value);

uint64_t file_size(const std::string& path);

// The whole file, or no more than its first `most` bytes.
Bytes read_file(const std::string& path, uint64_t most = UINT64_MAX);

// Replaces the file in one step, so that nobody ever sees a part of it. A file that already holds
// these bytes keeps its time, and make then rebuilds nothing from it.
void update_file(const std::string& path, const Bytes& content);
