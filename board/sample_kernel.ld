ENTRY(sample_kernel)

SECTIONS
{
  .text load_address : {
    *(.text.sample_kernel)
    *(.text .text.* .rodata*)
  }
  /DISCARD/ : { *(.reginfo .MIPS.abiflags) }
}

ASSERT(sample_kernel == load_address, "A kernel is entered at its first byte.")
