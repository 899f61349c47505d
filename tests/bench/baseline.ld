ENTRY(baseline)

PHDRS
{
  image PT_LOAD;
}

SECTIONS
{
  .text 0x80010000 : { *(.text .text.* .rodata*) } :image
  /DISCARD/ : { *(.reginfo .MIPS.abiflags) }
}
