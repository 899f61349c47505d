# The tests and the benchmark. They build images of their own, in a scratch folder and at addresses
# of their own, and leave boot.elf alone.

IMAGE_SUPPORT := $(HOST)/tests/support/process.o $(HOST)/tests/support/images.o $(BOARD_OBJECTS)
TEST_SUPPORT := $(IMAGE_SUPPORT) $(HOST)/tests/support/boot.o $(HOST)/tests/support/streams.o \
  $(HOST)/sdk/LzmaEnc.o $(HOST)/sdk/LzFind.o
TEST_LIBRARIES := -lgtest_main -lgtest -llzma -lunicorn

# $(call run_in_scratch,VARIABLES) runs the first prerequisite with what it needs to build images.
run_in_scratch = rm -rf $(BUILD)/obj/scratch/$@ && mkdir -p $(BUILD)/obj/scratch/$@ && \
  SCRATCH=$(BUILD)/obj/scratch/$@ IMAGE_TOOL=$(IMAGE_TOOL) LOADER_OBJECT=$(TARGET)/loader.o $1 $<

# The test cases themselves take longer to optimise than to run.
$(HOST)/tests/%_test.o: private EXTRA_FLAGS := -O0
$(HOST)/tests/support/streams.o: private EXTRA_FLAGS := -isystem $(LZMA_SDK)

# The SDK's encoder, without threads.
$(HOST)/sdk/%.o: $(HOST)/toolchain
	@$(call compile,$(CXX) -x c -O2 -D_7ZIP_ST -c $(LZMA_SDK)/$*.c)

.PHONY: test test-linux bench

# ---- make test

$(HOST)/run-tests: $(patsubst %.cpp,$(HOST)/%.o,$(wildcard tests/*_test.cpp)) $(TEST_SUPPORT)
	@$(call link_host,$(TEST_LIBRARIES))

test: $(HOST)/run-tests $(IMAGE_TOOL) $(TARGET)/loader.o
	@$(call run_in_scratch)

# ---- make test-linux

LINUX_KERNEL := $(BUILD)/linux/linux.bin
LINUX_RECIPE := $(addprefix tests/linux/,build-kernel.sh kernel.config init.cpp)

# By content, so that nothing but a real change costs another build.
$(BUILD)/linux/recipe: FORCE | packages
	@$(call record,cksum $(LINUX_RECIPE) $(LINUX_SOURCE); echo $(default_load_address) $(CROSS_COMPILE))

$(LINUX_KERNEL): $(BUILD)/linux/recipe
	@LOAD_ADDRESS=$(default_load_address) tests/linux/build-kernel.sh $@

$(HOST)/run-linux-tests: $(HOST)/tests/linux/linux_test.o $(TEST_SUPPORT)
	@$(call link_host,$(TEST_LIBRARIES))

test-linux: $(HOST)/run-linux-tests $(LINUX_KERNEL)
	@$(call run_in_scratch,LINUX_KERNEL=$(LINUX_KERNEL))

# ---- make bench

BASELINE := $(TARGET)/baseline.elf

$(TARGET)/LzmaDec-plain.o: $(TARGET)/toolchain
	@$(call compile,$(CROSS_COMPILE)gcc $(TARGET_FLAGS) -O2 -c $(LZMA_SDK)/LzmaDec.c)

$(BASELINE): tests/bench/baseline.ld $(TARGET)/tests/bench/baseline.o $(TARGET)/LzmaDec-plain.o \
    $(TARGET)/unpack/libc/string.o
	@$(call link_target,$@)

$(HOST)/run-bench: $(HOST)/tests/bench/bench.o $(IMAGE_SUPPORT)
	@$(call link_host,-lunicorn)

bench: $(HOST)/run-bench $(BASELINE)
	@$(call run_in_scratch,BASELINE=$(BASELINE))
