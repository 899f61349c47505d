// What the build accepts. The loader tests next to nothing at run time, so each limit that it
// relies on is met here, or refused with a sentence that names the input, the figure and the limit.
#pragma once

#include <optional>

#include "image/tool/elf_file.h"

// The three address settings, as a linker script.
std::string checked_addresses(const std::string& load, const std::string& link,
                              const std::string& uart);

// In both, bare_loader is the loader linked without a stream.
Bytes checked_kernel(const std::string& path, const ElfFile& bare_loader);

// origin is the user's name for the stream: its own, or that of the kernel it was made from.
Bytes checked_stream(const std::string& path, const std::string& origin,
                     const ElfFile& bare_loader);

struct StreamHeader {
  static constexpr size_t size = 13;

  explicit StreamHeader(const uint8_t* stream);

  uint32_t workspace_size() const;

  unsigned properties;
  std::optional<uint64_t> unpacked_size;  // empty if the header says "not stored"
};
