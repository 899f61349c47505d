// The build's steps that neither the compiler nor the linker can take. The Makefile calls them in
// the order of the usage text.

#include <iostream>

#include "image/tool/boot_image.h"
#include "image/tool/inputs.h"

namespace {

constexpr char usage[] = R"(usage:
  image-tool addresses LOAD LINK UART OUT.ld     check the settings, write them for the linker
  image-tool kernel BARE.elf KERNEL OUT          check a raw kernel and copy it
  image-tool stream BARE.elf STREAM ORIGIN OUT   check a compressed kernel and copy it
  image-tool wrap LOADER.elf BOOT.elf            write the boot image
  image-tool summary LOADER.elf BOOT.elf         print its sizes and the RAM that it needs)";

// Expects a loader linked with its stream: the segment holds the loader's own bytes up to
// stream_start and the stream from there to its end. The workspace size depends on the stream's
// header, so the RAM figure does too.
void print_summary(const ElfFile& loader, const std::string& boot_image) {
  const uint32_t loader_size = loader.symbol("stream_start") - loader.address;
  const StreamHeader header(&loader.segment.at(loader_size));
  const uint32_t ram_end = loader.symbol("probability_workspace") + header.workspace_size();

  constexpr uint32_t physical_mask = 0x1FFFFFFF;
  constexpr uint32_t mebibyte = 1 << 20;
  // Without its top three bits the address is a physical one, and a MiB that is only begun counts
  // in full: 0x81800001 gives 25 MiB.
  const uint32_t ram_mebibytes = ((ram_end & physical_mask) + mebibyte - 1) / mebibyte;
  const std::string kernel_size =
      header.unpacked_size ? std::to_string(*header.unpacked_size) + " bytes" : "size not stored";

  std::cout << boot_image << ": " << file_size(boot_image) << " bytes\n"
            << "  loader  " << loader_size << " bytes, runs at " << hex(loader.address) << "\n"
            << "  stream  " << loader.segment.size() - loader_size << " bytes\n"
            << "  kernel  " << kernel_size << ", runs at " << hex(loader.symbol("load_address"))
            << "\n"
            << "  RAM     must reach " << hex(ram_end) << " (" << ram_mebibytes << " MiB)\n";
}

// args leaves out the program's name. The checks run while the arguments of update_file are
// evaluated, so a refused input throws before the output is touched.
void run(const std::vector<std::string>& args) {
  // A known command with the wrong number of operands matches nothing and ends at the usage text.
  const auto is = [&](const char* command, size_t operands) {
    return args.size() == 1 + operands && args[0] == command;
  };
  if (is("addresses", 4)) {
    const std::string script = checked_addresses(args[1], args[2], args[3]);
    update_file(args[4], Bytes(script.begin(), script.end()));
  } else if (is("kernel", 3)) {
    update_file(args[3], checked_kernel(args[2], read_elf(args[1])));
  } else if (is("stream", 4)) {
    update_file(args[4], checked_stream(args[2], args[3], read_elf(args[1])));
  } else if (is("wrap", 2)) {
    const ElfFile loader = read_elf(args[1]);
    // The boot image is given the load address, not the address for which the segment was linked.
    update_file(args[2], wrap_as_boot_image(loader.segment, loader.symbol("load_address")));
  } else if (is("summary", 2)) {
    print_summary(read_elf(args[1]), args[2]);
  } else {
    fail(usage);
  }
}

}  // namespace

// The status of 1 is what tells make to stop.
int main(int argc, char** argv) try {
  run({argv + 1, argv + argc});
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << "\n";
  return 1;
}
