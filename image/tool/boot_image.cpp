/*
 * Builds a big-endian MIPS ELF executable around a flat binary, with one loadable segment, a
 * symbol table and section headers. wrap_as_boot_image first derives the file offsets from the
 * image's size, because the headers at the front point to what comes later. It then appends the
 * parts through Writer in ascending order of offset. The offsets and the order of writing must
 * agree: a part that is added, moved or resized has to change in both places.
 */
#include "image/tool/boot_image.h"

#include <elf.h>

#include <initializer_list>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr uint32_t page_size = 0x1000;
// ELF wants a segment's file offset and address to agree modulo its alignment; a whole page fits
// any page-aligned load address.
constexpr uint32_t text_offset = page_size;

// The values are indices into the section header table, so the headers at the end must be written
// in this order.
enum Section : uint16_t { null_section, text, symtab, strtab, shstrtab, section_count };
// The sv suffix keeps the embedded NULs, and size() counts the last one, so the text can be
// written as a complete string table.
constexpr auto section_names = "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv;

// ELF puts local symbols first and stores the index of the first global one in the table's header.
// These are the null symbol and the section symbol.
constexpr uint32_t local_symbol_count = 2;
// Must match the number of symbols written below, since the offsets behind the table are computed
// from it.
constexpr uint32_t symbol_count = 6;
constexpr auto symbol_names =
    "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0_binary_loader_bin_end\0"sv;

constexpr uint32_t align_to_word(uint32_t offset) {
  return (offset + 3) & ~3u;
}

// Appends big-endian fields.
struct Writer {
  Bytes file;

  void bytes(const auto& content) { file.insert(file.end(), content.begin(), content.end()); }
  // resize would also cut the file, so offset must not lie before its current end.
  void zeros_up_to(uint32_t offset) { file.resize(offset); }

  void fields(int size, std::initializer_list<uint32_t> values) {
    for (const uint32_t value : values) {
      // Most significant byte first: with size 2, 0x1234 becomes 12 34. Higher bits that do not
      // fit are dropped.
      for (int byte = size - 1; byte >= 0; --byte) file.push_back(uint8_t(value >> 8 * byte));
    }
  }

  void symbol(std::string_view name, uint32_t value, uint32_t info, uint32_t section) {
    // The position in the table is the name's offset: 1 for startup, 9 for the name after it, and
    // 0 for an empty name, which is the leading NUL.
    fields(4, {uint32_t(symbol_names.find(name)), value, 0});
    fields(1, {info, STV_DEFAULT});
    fields(2, {section});
  }

  void section(std::string_view name, std::initializer_list<uint32_t> other_fields) {
    fields(4, {uint32_t(section_names.find(name))});
    fields(4, other_fields);
  }
};

}  // namespace

Bytes wrap_as_boot_image(const Bytes& flat_image, uint32_t load_address) {
  const auto size = static_cast<uint32_t>(flat_image.size());
  // For an image of 5 bytes, the symbol table begins at 0x1008 and its strings, 96 bytes on, at
  // 0x1068.
  const uint32_t symtab_offset = align_to_word(text_offset + size);
  constexpr uint32_t symtab_size = symbol_count * sizeof(Elf32_Sym);
  const uint32_t strtab_offset = symtab_offset + symtab_size;
  const uint32_t shstrtab_offset = strtab_offset + symbol_names.size();
  const uint32_t sections_offset = align_to_word(shstrtab_offset + section_names.size());
  Writer out;

  // The ELF header. Its flags are 0, although the code needs MIPS32 release 2.
  out.bytes(std::string_view(ELFMAG));
  out.fields(1, {ELFCLASS32, ELFDATA2MSB, EV_CURRENT, ELFOSABI_SYSV});
  out.zeros_up_to(EI_NIDENT);
  out.fields(2, {ET_EXEC, EM_MIPS});
  out.fields(4, {EV_CURRENT, load_address, sizeof(Elf32_Ehdr), sections_offset, 0});
  out.fields(2, {sizeof(Elf32_Ehdr), sizeof(Elf32_Phdr), 1});
  out.fields(2, {sizeof(Elf32_Shdr), section_count, shstrtab});

  // The one program header, and its segment.
  out.fields(4, {PT_LOAD, text_offset, load_address, load_address, size, size});
  out.fields(4, {PF_R | PF_X, page_size});
  out.zeros_up_to(text_offset);
  out.bytes(flat_image);

  constexpr uint32_t global = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE);
  out.zeros_up_to(symtab_offset);
  out.symbol("", 0, 0, SHN_UNDEF);
  out.symbol("", load_address, ELF32_ST_INFO(STB_LOCAL, STT_SECTION), text);
  out.symbol("startup", load_address, global, text);
  out.symbol("_binary_loader_bin_size", size, global, SHN_ABS);
  out.symbol("_binary_loader_bin_start", load_address, global, text);
  out.symbol("_binary_loader_bin_end", load_address + size, global, text);
  // The string tables follow without padding, just as their offsets were computed.
  out.bytes(symbol_names);
  out.bytes(section_names);

  // Each is: name, type, flags, address, offset, size, link, info, alignment, entry size.
  out.zeros_up_to(sections_offset);
  out.section("", {SHT_NULL, 0, 0, 0, 0, 0, 0, 0, 0});
  out.section(".text", {SHT_PROGBITS, SHF_ALLOC | SHF_EXECINSTR, load_address, text_offset, size, 0,
                        0, 1, 0});
  out.section(".symtab", {SHT_SYMTAB, 0, 0, symtab_offset, symtab_size, strtab, local_symbol_count,
                          4, sizeof(Elf32_Sym)});
  out.section(".strtab", {SHT_STRTAB, 0, 0, strtab_offset, symbol_names.size(), 0, 0, 1, 0});
  out.section(".shstrtab", {SHT_STRTAB, 0, 0, shstrtab_offset, section_names.size(), 0, 0, 1, 0});
  return out.file;
}
