#pragma once

#include <map>

#include "image/tool/files.h"

// What the build and the board need of a big-endian MIPS executable with one loadable segment.
struct ElfFile {
  uint32_t entry = 0;
  uint32_t address = 0;  // where the segment asks to be placed
  Bytes segment;
  std::map<std::string, uint32_t> symbols;

  uint32_t symbol(const std::string& name) const;
};

bool starts_like_elf(const Bytes& content);

ElfFile read_elf(const std::string& path);
