#pragma once

#include "image/tool/files.h"

// The boot image: an ELF file that asks for the flat image to be placed at the load address and
// entered at its first byte. It is written here, not by a linker, so that every byte is fixed.
Bytes wrap_as_boot_image(const Bytes& flat_image, uint32_t load_address);
