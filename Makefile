# The Quarnet kernel loader. 'make help' lists the commands and settings.

default_load_address := 0x80060000

# Where Debian's packages put things.
debian_CROSS_COMPILE := mips-linux-gnu-
debian_LZMA_SDK      := /usr/include/lzma
debian_LINUX_SOURCE  := /usr/src/linux-source-6.1.tar.xz

BUILD         ?= build
LOAD_ADDRESS  ?= $(default_load_address)
LINK_ADDRESS  ?= 0x81800000
UART_BASE     ?= 0xB8020000
CROSS_COMPILE ?= $(debian_CROSS_COMPILE)
LZMA_SDK      ?= $(debian_LZMA_SDK)
LINUX_SOURCE  ?= $(debian_LINUX_SOURCE)

define HELP
Commands:
  make image KERNEL=file  compress a raw kernel; build boot.elf and loader.elf in BUILD
  make image STREAM=file  the same from a kernel that is already in the .lzma format
  make boot               boot the sample kernel, or a KERNEL or STREAM, on the emulated board
  make test               run the tests; GTEST_FILTER=pattern picks some
  make test-linux         build a real Linux and boot it to user space under QEMU
  make bench              count the instructions of a boot, for three payloads or a KERNEL
  make check-format       check the sources with clang-format

Settings:
  BUILD=$(BUILD)
      the folder for everything that is built
  LOAD_ADDRESS=$(LOAD_ADDRESS)
      where the image is loaded, and where the kernel is unpacked and entered
  LINK_ADDRESS=$(LINK_ADDRESS)
      where the loader moves itself; the kernel must end at or below it
  UART_BASE=$(UART_BASE)
      the uncached address of the UART
  CROSS_COMPILE=$(CROSS_COMPILE)
      the prefix of the MIPS toolchain
  LZMA_SDK=$(LZMA_SDK)
      the folder that holds LzmaDec.c
  LINUX_SOURCE=$(LINUX_SOURCE)
      the source archive for 'make test-linux'
endef

.PHONY: help packages FORCE
help:
	$(info $(HELP))@:

include scripts/settings.mk
include image/rules.mk
include board/rules.mk
include tests/rules.mk

# The settings that point away from Debian's packages.
chosen := $(foreach s,CROSS_COMPILE LZMA_SDK LINUX_SOURCE,$(if $(filter $(debian_$s),$($s)),,$s))

# Whatever runs a compiler waits for this.
packages:
	@CHOSEN='$(chosen)' scripts/install-packages.sh $(MAKECMDGOALS)

.PHONY: check-format
check-format: packages
	@find board console image tests unpack -name '*.cpp' -o -name '*.h' | \
	  xargs clang-format --dry-run --Werror

-include $(foreach folder,$(wildcard $(HOST) $(TARGET)),$(shell find $(folder) -name '*.d'))
