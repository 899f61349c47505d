/*
 * Turns settings into linker script text and input files into bytes, and throws at the first limit
 * that is broken. The addresses must be checked first, because the loader linked from them
 * supplies the symbols against which a kernel or a stream is then measured. Sizes are tested
 * before a file is read whole, and a stream's header before its layout in RAM.
 */
#include "image/tool/inputs.h"

#include <charconv>

namespace {

// These chips have RAM in the first 256 MiB of physical memory and their devices above it. The
// loader reaches RAM through the cached window and the UART through the uncached one.
constexpr uint32_t ram_start = 0x80000000;
constexpr uint32_t ram_end = 0x90000000;
constexpr uint32_t devices_start = 0xB0000000;
constexpr uint32_t devices_end = 0xC0000000;

constexpr uint32_t word_size = 4;
constexpr uint32_t cache_line_size = 32;
constexpr uint32_t uart_size = 8 * word_size;

// The header, and the five bytes on which the range coder starts.
constexpr uint64_t shortest_stream = StreamHeader::size + 5;
// A properties byte is (pb * 5 + lp) * 9 + lc with lc below 9 and the others below 5, so 224 is
// the highest.
constexpr unsigned properties_limit = 9 * 5 * 5;

// Both bounds are inclusive. The whole text must be digits: "0x" alone, a ninth significant digit
// as in 0x180060000, and a tail as in "0x81800000;true" all count as malformed.
uint32_t parse_address(const char* name, const std::string& text, uint32_t lowest, uint32_t highest,
                       uint32_t alignment) {
  const auto malformed = [&] {
    fail(name, " '", text, "' is not a 32-bit hexadecimal address, such as ", hex(lowest), ".");
  };
  if (!text.starts_with("0x") && !text.starts_with("0X")) malformed();
  uint32_t address = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 2, end, address, 16);
  if (error != std::errc{} || stop != end) malformed();

  if (address < lowest || address > highest) {
    fail(name, " ", text, " is not between ", hex(lowest), " and ", hex(highest), ".");
  }
  if (address % alignment != 0) fail(name, " ", text, " is not a multiple of ", alignment, ".");
  return address;
}

// `subject` says what has this size, and ends in its verb.
void check_fits_room(const std::string& subject, uint64_t size, const ElfFile& loader) {
  // Cannot wrap, since checked_addresses refuses a link address that is not above the load
  // address. With 0x80060000 and 0x81800000 the room is 24772608 bytes, and a size of just that
  // passes.
  const uint32_t room = loader.symbol("link_address") - loader.symbol("load_address");
  if (size <= room) return;
  fail(subject, " ", size, " bytes, but only ", room,
       " fit between the load address and the link address.");
}

void check_header(const StreamHeader& header, const std::string& origin, const ElfFile& loader) {
  const std::string stream = "The stream '" + origin + "'";
  if (header.properties >= properties_limit) {
    fail(stream, " has the properties byte ", header.properties, ", but it must be below ",
         properties_limit, ".");
  }
  // A size that is not stored leaves nothing to compare here.
  if (!header.unpacked_size) return;
  if (*header.unpacked_size == 0) fail(stream, " unpacks to 0 bytes, but a kernel has at least 1.");
  check_fits_room(stream + " unpacks to", *header.unpacked_size, loader);
}

}  // namespace

StreamHeader::StreamHeader(const uint8_t* stream) : properties(stream[0]) {
  uint64_t stored = 0;
  // The size is little-endian in bytes 5 to 12. Each byte is widened before the shift, which goes
  // up to 56 bits.
  for (int i = 0; i < 8; ++i) stored |= uint64_t{stream[5 + i]} << 8 * i;
  if (stored != UINT64_MAX) unpacked_size = stored;
}

// pb has no influence. For the byte 0x6D, lc is 1 and lp is 2, which gives 4 * (1846 + 768 * 8) =
// 31960 bytes; the highest valid byte, 224, gives 12590296.
uint32_t StreamHeader::workspace_size() const {
  const unsigned lc = properties % 9;
  const unsigned lp = properties / 9 % 5;
  return word_size * (1846 + (768u << (lc + lp)));
}

std::string checked_addresses(const std::string& load, const std::string& link,
                              const std::string& uart) {
  // Leaves space for the loader's own code, so that even the link without a stream stays in RAM.
  constexpr uint32_t highest = ram_end - 0x10000;
  const uint32_t load_address = parse_address("LOAD_ADDRESS", load, ram_start, highest, word_size);
  const uint32_t link_address =
      parse_address("LINK_ADDRESS", link, ram_start, highest, cache_line_size);
  const uint32_t uart_base =
      parse_address("UART_BASE", uart, devices_start, devices_end - uart_size, word_size);
  if (link_address <= load_address) {
    fail("LINK_ADDRESS ", link, " is not above LOAD_ADDRESS ", load,
         ", but the kernel is unpacked between the two.");
  }
  // Written from the parsed numbers, so none of the user's text reaches the linker script.
  return "load_address = " + hex(load_address) + ";\nlink_address = " + hex(link_address) +
         ";\nuart_base = " + hex(uart_base) + ";\n";
}

Bytes checked_kernel(const std::string& path, const ElfFile& bare_loader) {
  const std::string kernel = "The kernel '" + path + "'";
  const uint64_t size = file_size(path);
  if (size == 0) fail(kernel, " is empty: it has 0 bytes, but needs at least 1.");
  // Four bytes are enough to recognise an ELF file, and a kernel may have fewer.
  if (starts_like_elf(read_file(path, word_size))) {
    fail(kernel, " is an ELF file, not a raw image; convert it with the cross toolchain's ",
         "'objcopy -O binary -R .reginfo -R .MIPS.abiflags vmlinux kernel.bin'.");
  }
  check_fits_room(kernel + " has", size, bare_loader);
  return read_file(path);
}

Bytes checked_stream(const std::string& path, const std::string& origin,
                     const ElfFile& bare_loader) {
  const uint64_t size = file_size(path);
  if (size < shortest_stream) {
    fail("The stream '", origin, "' has ", size, " bytes, but needs at least ", shortest_stream,
         ".");
  }
  // StreamHeader reads its 13 bytes without a bounds check, so the test of the size has to come
  // first.
  const StreamHeader header(read_file(path, StreamHeader::size).data());
  check_header(header, origin, bare_loader);

  // The stream moves the copy end, and all that follows it, and changes nothing else.
  const uint64_t image_end = bare_loader.symbol("stream_start") + size;
  // Rounded up to a whole cache line: an image of 65537 bytes needs a copy of 65568.
  const uint64_t copy_end = (image_end + cache_line_size - 1) / cache_line_size * cache_line_size;
  check_fits_room("The image of '" + origin + "' needs a copy of",
                  copy_end - bare_loader.symbol("link_address"), bare_loader);

  // The workspace moves up by as much as the copy end does. The check above keeps that growth
  // below 256 MiB, so the sum fits 32 bits.
  const uint32_t workspace_end = bare_loader.symbol("probability_workspace") +
                                 (copy_end - bare_loader.symbol("copy_end")) +
                                 header.workspace_size();
  if (workspace_end > ram_end) {
    fail("The image of '", origin, "' needs RAM up to ", hex(workspace_end),
         ", but no board has any beyond ", hex(ram_end), ".");
  }
  return read_file(path);
}
