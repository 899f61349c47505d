// The boot image's file format and the link's layout.

#include <regex>

#include "tests/support/boot.h"

namespace {

// Lays out each word with its high byte first, the board's byte order: 0x7F454C46 becomes 7F 45 4C
// 46.
Bytes words(std::initializer_list<uint32_t> values) {
  Bytes bytes;
  for (const uint32_t value : values) {
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  return bytes;
}

// Builds the complete file independently of the build's own tools, from nothing but the flat image
// and its load address. Only the pieces that differ from zero are listed.
Bytes expected_file(const Bytes& flat_image, uint32_t load) {
  using namespace std::string_literals;
  const auto size = static_cast<uint32_t>(flat_image.size());
  // The tables begin at the next multiple of four behind the image. A 21-byte image ends at
  // 0x1015, so they start at 0x1018 after three bytes of padding.
  const uint32_t tables = (0x1000 + size + 3) / 4 * 4;
  const std::pair<uint32_t, Bytes> pieces[] = {
      {0x00, words({0x7F454C46, 0x01020100, 0, 0, 0x00020008, 1, load, 0x34, tables + 0xD4, 0})},
      {0x28, words({0x00340020, 0x00010028, 0x00050004})},
      {0x34, words({1, 0x1000, load, load, size, size, 5, 0x1000})},
      {0x1000, flat_image},
      {tables + 0x10, words({0, load, 0, 0x03000001})},
      {tables + 0x20, words({1, load, 0, 0x10000001})},
      {tables + 0x30, words({9, size, 0, 0x1000FFF1})},
      {tables + 0x40, words({33, load, 0, 0x10000001})},
      {tables + 0x50, words({58, load + size, 0, 0x10000001})},
      {tables + 0x61, bytes_of("startup\0_binary_loader_bin_size"s)},
      {tables + 0x81, bytes_of("_binary_loader_bin_start\0_binary_loader_bin_end"s)},
      {tables + 0xB2, bytes_of(".symtab\0.strtab\0.shstrtab\0.text"s)},
      {tables + 0xD4 + 40, words({27, 1, 6, load, 0x1000, size, 0, 0, 1, 0})},
      {tables + 0xD4 + 80, words({1, 2, 0, 0, tables, 0x60, 3, 2, 4, 16})},
      {tables + 0xD4 + 120, words({9, 3, 0, 0, tables + 0x60, 0x51, 0, 0, 1, 0})},
      {tables + 0xD4 + 160, words({17, 3, 0, 0, tables + 0xB1, 0x21, 0, 0, 1, 0})},
  };
  // The file ends with five section headers of 40 bytes, which start at tables + 0xD4. Bytes that
  // no piece covers stay zero, among them the padding, the first symbol and the first section
  // header.
  Bytes file(tables + 0x19C);
  for (const auto& [offset, bytes] : pieces) std::ranges::copy(bytes, file.begin() + offset);
  return file;
}

std::string tool(const std::string& name) {
  return setting("CROSS_COMPILE") + name;
}

// Gives the message of a failed link, or an empty string if the link succeeds, so a test that
// looks for part of a message fails in that case.
std::string link_error(const Bytes& stream, const Addresses& addresses, const std::string& object) {
  try {
    link_image(stream, addresses, object);
    return "";
  } catch (const std::runtime_error& error) {
    return error.what();
  }
}

TEST(BootImage, IsExactForEachAmountOfPadding) {
  // Four lengths in a row cover every remainder modulo 4, whatever the loader's own size is. The
  // load address is not the default, so a fixed address in the file would show.
  for (const size_t stream_size : {20, 21, 22, 23}) {
    link_image(random_bytes(stream_size), {.load = 0x80100000});
    // Must follow the link of the same round, because each link replaces loader.elf in the scratch
    // directory.
    run_or_fail({tool("objcopy"), "-O", "binary", scratch("loader.elf"), scratch("flat")});
    EXPECT_EQ(read_file(scratch("boot.elf")),
              expected_file(read_file(scratch("flat")), 0x80100000));
  }
}

TEST(BootImage, ReadsWellInReadelf) {
  link_image(random_bytes(21));
  const std::string report =
      run_or_fail({"env", "LC_ALL=C", tool("readelf"), "-aW", scratch("boot.elf")});
  // readelf puts its own name in front of its warnings, so none may appear. LC_ALL=C keeps the
  // report in the language of the patterns below.
  EXPECT_FALSE(contains(report, "readelf:")) << report;
  // In the LOAD pattern, \1 demands that the size in memory equals the size in the file.
  for (const char* line : {
           "Type: +EXEC",
           "Entry point address: +0x80060000",
           R"(\.text +PROGBITS +80060000 001000 \w+ 00 +AX)",
           R"(LOAD +0x001000 0x80060000 0x80060000 (\w+) \1 R E 0x1000)",
           "80060000 +0 NOTYPE +GLOBAL DEFAULT +1 startup",
           "GLOBAL DEFAULT +ABS _binary_loader_bin_size",
       }) {
    EXPECT_TRUE(std::regex_search(report, std::regex(line))) << line << " is not in\n" << report;
  }
}

TEST(Link, PlacesEverythingAfterTheStream) {
  const uint32_t stream_start = link_image(Bytes(18))["stream_start"];
  // A multiple of 32 that lies 36 to 64 bytes behind the stream's start, so even the shortest
  // stream below has some length. A start ending in 0x44 gives a boundary ending in 0x80, 60 bytes
  // on.
  const uint32_t boundary = (stream_start + 64) / 32 * 32;
  EXPECT_EQ(stream_start % 4, 0u);

  // The copy's end is the image's end rounded up to a multiple of 32. One byte past the boundary
  // therefore costs a whole further 32 bytes, while an image ending right on it adds none.
  for (const auto& [image_end, copy_end] :
       {std::pair{boundary - 1, boundary}, {boundary, boundary}, {boundary + 1, boundary + 32}}) {
    const Bytes stream = random_bytes(image_end - stream_start);
    const Image image = link_image(stream);
    EXPECT_EQ(image.stream(), stream);
    EXPECT_EQ(image["startup"], default_link);
    EXPECT_EQ(image["image_end"], image_end);
    EXPECT_EQ(image["copy_end"], copy_end);
    // The 32 bytes between the copy and the stack hold the eight words of variables, and the next
    // line checks that the stack takes 8192 bytes.
    EXPECT_EQ(image["stack_bottom"], copy_end + 32);
    EXPECT_EQ(image["probability_workspace"], copy_end + 32 + 8192);
  }
}

TEST(Link, RefusesStaticDataAndAnOversizedImage) {
  const std::string loader = setting("LOADER_OBJECT");
  // The stream alone fills the 0x8000 bytes between the two addresses, so with the loader's code
  // in front of it the image cannot fit.
  EXPECT_PRED2(contains, link_error(Bytes(0x8000), {.link = default_load + 0x8000}, loader),
               "must fit between");

  // Unused data is dropped at the link, so a piece of startup refers to it.
  for (const std::string section : {".bss", ".data", ".rodata"}) {
    const std::string source =
        ".section .text.startup_entry\n.word stray\n.section " + section + "\nstray: .space 4\n";
    run_or_fail({tool("as"), "-mips32r2", "-msoft-float", scratch("stray.s", bytes_of(source)),
                 "-o", scratch("stray.o")});
    // link_image takes a single object, so the loader and the stray piece are first joined by a
    // relocatable link.
    run_or_fail({tool("ld"), "-r", loader, scratch("stray.o"), "-o", scratch("with-stray.o")});
    EXPECT_PRED2(contains, link_error(Bytes(18), {}, scratch("with-stray.o")), "no static data");
  }
}

}  // namespace
