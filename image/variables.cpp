// The loader's only static data. loader.ld places each by its name.

#include "image/memory_map.h"

volatile uint32_t stream_remaining;
const uint8_t* volatile stream_cursor;
volatile DecoderProps decoder_props;
volatile uint32_t unpacked_size;
volatile uint32_t kernel_load_address;
