// The boot, from the banner to the jump into the kernel.

#include "console/console.h"
#include "image/memory_map.h"
#include "unpack/cache.h"
#include "unpack/decompress.h"
#include "unpack/stream_header.h"

namespace {

using KernelEntry = void (*)(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3);

[[noreturn]] void halt(const char* reason) {
  console_printf(reason);
  console_printf("\nSystem halted!\n");
  hang();
}

}  // namespace

// startup jumps here. It never returns, but is not [[noreturn]]: the compiler would then call the
// kernel instead of releasing this frame and jumping to it.
extern "C" void load_kernel(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  // volatile keeps them in this frame, where a debugger finds them at any point of the boot.
  const volatile uint32_t arguments[] = {a0, a1, a2, a3};

  console_printf("\n\nQuarnet kernel loader for AR7XXX/AR9XXX\n");
  console_printf("LZMA payload; a0-a3 go to the kernel unchanged.\n");

  kernel_load_address = address_of(load_address);
  // The kernel is about to overwrite the loaded image, so read the stream from the copy.
  stream_cursor = stream_start;
  stream_remaining = address_of(image_end) - address_of(stream_start);
  if (read_stream_header() != HeaderVerdict::accepted) halt("Incorrect LZMA stream properties!\n");

  console_printf("Decompressing kernel... ");
  const auto [outcome, bytes_written] = decompress_kernel();
  // With nothing unpacked the load address still holds the loader, which would start over for ever.
  if (outcome != Outcome::success || bytes_written == 0) {
    console_printf("failed, ");
    halt("data error!\n");
  }
  console_printf("done!\n");

  // A size beyond the room says nothing about the kernel; the end marker has told us instead.
  const uint32_t kernel = kernel_load_address;
  const uint32_t size = unpacked_size;
  make_executable(kernel, size > kernel_room() ? bytes_written : size);

  console_printf("Starting kernel at %08x...\n\n", kernel);
  reinterpret_cast<KernelEntry>(kernel)(arguments[0], arguments[1], arguments[2], arguments[3]);
}
