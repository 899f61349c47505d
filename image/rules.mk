# From a kernel to the boot image:
#
#   KERNEL -> kernel.bin -> kernel.lzma -+-> stream.lzma -+-> loader.elf -> boot.elf
#                                 STREAM-+       loader.o-+
#
# A file's time cannot tell whether it is the one that was given last time. So each input and
# setting is read in every run (FORCE) into a file of ours, which is replaced only if it differs.

HOST   := $(BUILD)/obj/host
TARGET := $(BUILD)/obj/target
INPUT  := $(BUILD)/obj/input

WARNINGS := -Wall -Wextra -Wshadow -Werror

# $(call record,COMMANDS) keeps the commands' output in the target.
record = mkdir -p $(@D) && { $1; } >$@.part && if cmp -s $@.part $@; then rm $@.part; else mv $@.part $@; fi

# $(call compile,COMMAND) runs a compiler, so that not even a killed build leaves half an object.
compile = mkdir -p $(@D) && $1 -MMD -MP -MT $@ -MF $(@:.o=.d) -o $@.part && mv $@.part $@

# ---- Programs for this machine

HOST_CXXFLAGS := -std=c++20 -O2 -I. $(WARNINGS)

$(HOST)/toolchain: FORCE | packages
	@$(call record,$(CXX) --version; echo $(CXX) $(HOST_CXXFLAGS) $(LZMA_SDK))

$(HOST)/%.o: %.cpp $(HOST)/toolchain $(wildcard */rules.mk)
	@$(call compile,$(CXX) $(HOST_CXXFLAGS) $(EXTRA_FLAGS) -c $<)

link_host = $(CXX) $^ $1 -o $@.part && mv $@.part $@

IMAGE_TOOL := $(HOST)/image-tool
FILE_OBJECTS := $(HOST)/image/tool/files.o $(HOST)/image/tool/elf_file.o

$(IMAGE_TOOL): $(patsubst %.cpp,$(HOST)/%.o,$(wildcard image/tool/*.cpp))
	@$(call link_host)

# ---- The loader

# The chips have no FPU, and nothing sets up gp or a global offset table.
TARGET_ABI := -EB -march=mips32r2 -mabi=32 -msoft-float -mno-abicalls -fno-pic -G0

# No library's headers but the compiler's own and ours. A section for each routine lets the link
# drop those of the SDK that are not used; the debugger's paths do not depend on the checkout.
TARGET_FLAGS := $(TARGET_ABI) -ffreestanding -nostdinc -iwithprefix include -I. -Iunpack/libc \
  -isystem $(LZMA_SDK) -D_LZMA_PROB32 -fno-stack-protector -fno-asynchronous-unwind-tables \
  -ffunction-sections -fdata-sections -g -fdebug-prefix-map="$$PWD"=.

# Our own code runs once, so it is built for size. Even at -Os the compiler would work out a second
# time what a loop has just counted (scev-cprop), and test each division for a zero.
TARGET_CXXFLAGS := -std=c++20 -Os -fno-tree-scev-cprop -mno-check-zero-division -fno-exceptions \
  -fno-rtti $(WARNINGS)

# The decoder is nearly all of a boot, so it is built for speed ('make bench' measures it):
#   -O3                  gives each outcome of a bit its own copy of a loop's tail, saving a branch
#   -fno-schedule-insns  scheduling before register allocation makes the main loop spill registers
#   -mtune=74kc          the QCA9563's core; branch-likely instructions then fill more delay slots
#   -frename-registers   gives the last passes more freedom, which saves 70 bytes at the same speed
#   -fno-tree-vectorize  matches are short: copying them by words costs 180 bytes and gains little
DECODER_CFLAGS := -O3 -fno-schedule-insns -mtune=74kc -frename-registers -fno-tree-vectorize

$(TARGET)/toolchain: FORCE | packages
	@$(call record,$(CROSS_COMPILE)gcc --version; $(CROSS_COMPILE)ld --version; \
	  cksum $(addprefix $(LZMA_SDK)/,LzmaDec.c LzmaDec.h Types.h); \
	  echo $(CROSS_COMPILE) $(TARGET_FLAGS) $(TARGET_CXXFLAGS) $(DECODER_CFLAGS))

$(TARGET)/%.o: %.cpp $(TARGET)/toolchain
	@$(call compile,$(CROSS_COMPILE)g++ $(TARGET_FLAGS) $(TARGET_CXXFLAGS) -c $<)

$(TARGET)/%.o: %.S $(TARGET)/toolchain
	@$(call compile,$(CROSS_COMPILE)gcc $(TARGET_FLAGS) $(WARNINGS) -Xassembler --fatal-warnings -c $<)

$(TARGET)/LzmaDec.o: $(TARGET)/toolchain
	@$(call compile,$(CROSS_COMPILE)gcc $(TARGET_FLAGS) $(DECODER_CFLAGS) -c $(LZMA_SDK)/LzmaDec.c)

CONSOLE_OBJECTS := $(patsubst %.cpp,$(TARGET)/%.o,$(wildcard console/*.cpp))

# All of the loader that does not depend on the addresses or the kernel.
$(TARGET)/loader.o: $(TARGET)/startup/startup.o $(TARGET)/image/variables.o $(CONSOLE_OBJECTS) \
    $(patsubst %.cpp,$(TARGET)/%.o,$(wildcard unpack/*.cpp unpack/libc/*.cpp)) $(TARGET)/LzmaDec.o
	@$(CROSS_COMPILE)ld -EB -r $^ -o $@.part && mv $@.part $@

$(INPUT)/addresses.ld: $(IMAGE_TOOL) FORCE
	@mkdir -p $(@D) && $(IMAGE_TOOL) addresses "$$LOAD_ADDRESS" "$$LINK_ADDRESS" "$$UART_BASE" $@

LINK_INPUTS := $(INPUT)/addresses.ld $(TARGET)/loader.o

# The loader without a stream, against which the inputs are checked.
$(TARGET)/bare.elf: $(LINK_INPUTS) image/link.sh image/loader.ld
	@image/link.sh $@ $(LINK_INPUTS)

# ---- The image

$(INPUT)/kernel.bin: $(TARGET)/bare.elf FORCE
	@$(IMAGE_TOOL) kernel $< "$$KERNEL" $@

# lp 2 and pb 2 suit instructions of four bytes; the dictionary is 8 MiB. lzma_alone stores the true
# size and writes no end marker. It is talkative, so its output is shown only if it fails.
$(INPUT)/kernel.lzma: $(INPUT)/kernel.bin image/rules.mk
	@said=$$(lzma_alone e $< $@.part -lc1 -lp2 -pb2 -d23 2>&1) || { echo "$$said" >&2; exit 1; }
	@mv $@.part $@

ifneq ($(STREAM),)
$(INPUT)/stream.lzma: $(TARGET)/bare.elf FORCE
	@$(IMAGE_TOOL) stream $< "$$STREAM" "$$STREAM" $@
else
$(INPUT)/stream.lzma: $(TARGET)/bare.elf $(INPUT)/kernel.lzma FORCE
	@$(IMAGE_TOOL) stream $< $(INPUT)/kernel.lzma "$$KERNEL" $@
endif

$(BUILD)/loader.elf: $(TARGET)/bare.elf $(INPUT)/stream.lzma
	@image/link.sh $@ $(LINK_INPUTS) $(INPUT)/stream.lzma

# boot.elf is no target of make's, so that no interrupt can make it delete the file.
.PHONY: image
image: $(BUILD)/loader.elf
	@$(IMAGE_TOOL) wrap $< $(BUILD)/boot.elf
	@$(IMAGE_TOOL) summary $< $(BUILD)/boot.elf
