#include "tests/support/images.h"

Image link_image(const Bytes& stream, const Addresses& addresses,
                 const std::string& loader_object) {
  const std::string tool = setting("IMAGE_TOOL");
  run_or_fail({tool, "addresses", hex(addresses.load), hex(addresses.link), hex(default_uart),
               scratch("addresses.ld")});
  run_or_fail({"image/link.sh", scratch("loader.elf"), scratch("addresses.ld"), loader_object,
               scratch("stream.lzma", stream)});
  run_or_fail({tool, "wrap", scratch("loader.elf"), scratch("boot.elf")});
  return Image(scratch("."));
}

Image make_image(const Words& settings) {
  const Finished finished = make(concat({"image"}, settings));
  if (finished.status != 0) fail("'make image' failed: ", finished.output);
  return Image(scratch("build"));
}
