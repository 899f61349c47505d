/* The loader's layout. load_address, link_address and uart_base come from the build's settings.
 *
 *   link_address   startup, the other routines, the strings  \  the flat image
 *   stream_start   the compressed kernel                     /
 *   image_end      0 to 31 bytes that are copied and never read
 *   copy_end       the eight variable words
 *   stack_bottom   8 KiB of stack
 *   stack_top      the probability workspace, as long as the stream's header makes it
 */

OUTPUT_FORMAT("elf32-tradbigmips")
ENTRY(startup)

PHDRS
{
  image PT_LOAD FLAGS(5);
}

SECTIONS
{
  .text link_address : {
    KEEP(*(.text.startup_entry))
    *(.text .text.*)
    *(.rodata*.str1.*)
    . = ALIGN(4);
    stream_start = .;
    KEEP(*(.stream))
    image_end = .;
  } :image =0

  /* startup maintains whole 32-byte cache lines below the copy end. Only on a line boundary does
   * that reach every copied byte. */
  copy_end = ALIGN(image_end, 32);

  .variables copy_end (NOLOAD) : {
    KEEP(*(.bss.stream_remaining))
    KEEP(*(.bss.stream_cursor))
    KEEP(*(.bss.decoder_props))
    KEEP(*(.bss.unpacked_size))
    KEEP(*(.bss.kernel_load_address))
  } :NONE

  stack_bottom = copy_end + 8 * 4;
  stack_top = stack_bottom + 8K;
  probability_workspace = stack_top;

  /* Whatever lands here would be neither copied nor zeroed, and would lie in the stack. */
  .stray (NOLOAD) : {
    *(.rodata* .data* .sdata* .bss* .sbss* COMMON .got)
    KEEP(*(.init_array* .ctors*))
  } :NONE

  /* With .debug_aranges, GDB finds no source line for an address above 0x7FFFFFFF. */
  /DISCARD/ : { *(.reginfo .MIPS.abiflags .pdr .comment .note* .eh_frame .debug_aranges) }
}

ASSERT(startup == link_address, "startup must be the image's first byte.")
ASSERT(link_address % 32 == 0, "The link address must be at the start of a cache line.")
ASSERT(stream_start % 4 == 0, "The stream must start at a multiple of 4.")
ASSERT(stream_remaining == copy_end && stream_cursor == copy_end + 4 &&
       decoder_props == copy_end + 8 && unpacked_size == copy_end + 24 &&
       kernel_load_address == copy_end + 28 && SIZEOF(.variables) == 32,
       "The variables must be the eight words at the copy end, in their order.")
ASSERT(SIZEOF(.stray) == 0, "The loader may have no static data but its strings and eight variables.")

/* A link without a stream only measures the loader, so that the build can refuse with figures. */
ASSERT(image_end == stream_start || copy_end - link_address <= link_address - load_address,
       "The image must fit between the load address and the link address.")
