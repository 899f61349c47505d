#pragma once

#include "image/tool/elf_file.h"
#include "tests/support/process.h"

// What the tests expect the defaults to be.
constexpr uint32_t default_load = 0x80060000;
constexpr uint32_t default_link = 0x81800000;
constexpr uint32_t default_uart = 0xB8020000;

struct Addresses {
  uint32_t load = default_load;
  uint32_t link = default_link;

  auto operator<=>(const Addresses&) const = default;
};

// boot.elf and loader.elf, as read from a folder.
struct Image {
  explicit Image(const std::string& folder)
      : boot(read_elf(folder + "/boot.elf")), loader(read_elf(folder + "/loader.elf")) {}

  uint32_t operator[](const std::string& symbol) const { return loader.symbol(symbol); }
  uint32_t loader_size() const { return loader.symbol("stream_start") - loader.address; }
  Bytes stream() const { return Bytes(boot.segment.begin() + loader_size(), boot.segment.end()); }

  ElfFile boot;
  ElfFile loader;
};

// Takes the last two steps of 'make image', the link and the wrapping, without the checks before
// them: any bytes can be the stream. Leaves boot.elf and loader.elf in the scratch folder.
Image link_image(const Bytes& stream, const Addresses& addresses = {},
                 const std::string& loader_object = setting("LOADER_OBJECT"));

// 'make image' itself; throws if it fails.
Image make_image(const Words& settings);
