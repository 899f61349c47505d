/*
 * Turns a 32-bit big-endian MIPS executable with a single loadable segment into its entry point,
 * load address, bytes and symbols. Reader holds the whole file in memory and fetches records,
 * strings and the segment through at, which checks their bounds. Records are copied out as they
 * stand in the file, so each field has to be converted where it is used. read verifies the header
 * before it follows the offsets in it.
 */
#include "image/tool/elf_file.h"

#include <elf.h>
#include <endian.h>

#include <cstring>

namespace {

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path), content_(read_file(path)) {}

  ElfFile read() const {
    // Fetched before the signature is tested, so a file shorter than the header is reported as cut
    // short.
    const auto header = record<Elf32_Ehdr>(0);
    if (!starts_like_elf(content_) || header.e_ident[EI_CLASS] != ELFCLASS32 ||
        header.e_ident[EI_DATA] != ELFDATA2MSB || be16toh(header.e_type) != ET_EXEC ||
        be16toh(header.e_machine) != EM_MIPS) {
      fail("'", path_, "' is not a 32-bit big-endian MIPS executable.");
    }
    const auto segment = record<Elf32_Phdr>(be32toh(header.e_phoff));
    if (be16toh(header.e_phnum) != 1 || be32toh(segment.p_type) != PT_LOAD) {
      fail("'", path_, "' does not consist of one loadable segment.");
    }
    const uint32_t size = be32toh(segment.p_filesz);
    const uint8_t* const bytes = at(be32toh(segment.p_offset), size);
    // The address is the physical one, p_paddr. The bytes are copied, as the result outlives the
    // reader and its buffer.
    return {be32toh(header.e_entry), be32toh(segment.p_paddr), Bytes(bytes, bytes + size),
            symbols(header)};
  }

 private:
  // Both values are 64 bits wide so that the sum of two 32-bit fields cannot wrap round and pass
  // the test.
  const uint8_t* at(uint64_t offset, uint64_t size) const {
    if (offset + size > content_.size()) fail("'", path_, "' is cut short.");
    return content_.data() + offset;
  }

  // Entry `index` of a table, its fields still big-endian.
  template <typename Record>
  Record record(uint64_t table, uint64_t index = 0) const {
    Record result;
    // A table may lie at any offset, so the record is copied instead of being read through a cast
    // pointer, which could be misaligned.
    std::memcpy(&result, at(table + index * sizeof result, sizeof result), sizeof result);
    return result;
  }

  // Stops at the NUL. If there is none, record fails at the end of the file, so the loop cannot
  // run on.
  std::string string_at(uint64_t offset) const {
    std::string text;
    while (const char character = record<char>(offset, text.size())) text += character;
    return text;
  }

  // A file without a symbol table gives an empty map, and the complaint comes only when
  // ElfFile::symbol is asked for a name. Of several symbols with one name, the last stays.
  std::map<std::string, uint32_t> symbols(const Elf32_Ehdr& header) const {
    const auto section = [&](uint32_t i) { return record<Elf32_Shdr>(be32toh(header.e_shoff), i); };
    std::map<std::string, uint32_t> result;
    for (uint32_t i = 0; i < be16toh(header.e_shnum); ++i) {
      const Elf32_Shdr table = section(i);
      if (be32toh(table.sh_type) != SHT_SYMTAB) continue;
      // For a symbol table, sh_link is the index of the section with its strings.
      const uint64_t names = be32toh(section(be32toh(table.sh_link)).sh_offset);
      for (uint32_t j = 0; j < be32toh(table.sh_size) / sizeof(Elf32_Sym); ++j) {
        const auto symbol = record<Elf32_Sym>(be32toh(table.sh_offset), j);
        result[string_at(names + be32toh(symbol.st_name))] = be32toh(symbol.st_value);
      }
    }
    return result;
  }

  std::string path_;
  Bytes content_;
};

}  // namespace

uint32_t ElfFile::symbol(const std::string& name) const {
  const auto found = symbols.find(name);
  if (found == symbols.end()) fail("The ELF file has no symbol ", name, ".");
  return found->second;
}

bool starts_like_elf(const Bytes& content) {
  return content.size() >= SELFMAG && std::memcmp(content.data(), ELFMAG, SELFMAG) == 0;
}

ElfFile read_elf(const std::string& path) {
  return Reader(path).read();
}
