# The emulated board, and the sample kernel that 'make boot' runs when it is given no other.

BOARD_OBJECTS := $(HOST)/board/board.o $(FILE_OBJECTS)
RUN_BOARD := $(HOST)/run-board
SAMPLE_KERNEL := $(TARGET)/sample_kernel.bin

$(RUN_BOARD): $(HOST)/board/runner.o $(BOARD_OBJECTS)
	@$(call link_host,-lunicorn)

# $(call link_target,OUTPUT) links a program for the board from the scripts and objects in $^.
link_target = $(CROSS_COMPILE)ld -EB --gc-sections $(addprefix -T ,$(filter %.ld,$^)) \
  $(filter %.o,$^) -o $1.part && mv $1.part $1

$(SAMPLE_KERNEL): $(INPUT)/addresses.ld board/sample_kernel.ld $(TARGET)/board/sample_kernel.o \
    $(CONSOLE_OBJECTS)
	@$(call link_target,$(@:.bin=.elf))
	@$(CROSS_COMPILE)objcopy -O binary $(@:.bin=.elf) $@.part && mv $@.part $@

ifeq ($(KERNEL)$(STREAM),)
$(INPUT)/kernel.bin: $(SAMPLE_KERNEL)
boot: override KERNEL := $(SAMPLE_KERNEL)
boot: RUN_OPTIONS := --run-kernel
endif

.PHONY: boot
boot: image $(RUN_BOARD)
	@$(RUN_BOARD) $(BUILD)/boot.elf $(BUILD)/loader.elf $(RUN_OPTIONS)
