// The image's entry point. It runs wherever the board's boot loader put the image, without a stack,
// and ends in load_kernel in the copy at the link address. a0 to a3 belong to the kernel.

#include "unpack/cache.h"

// Coprocessor 0.
#define CP0_COUNT     $9
#define CP0_COMPARE   $11
#define CP0_STATUS    $12
#define CP0_CAUSE     $13
#define CP0_CONFIG    $16
#define CP0_WATCH_LO  $18
#define CP0_WATCH_HI  $19

#define STATUS_CU0            0x10000000
#define STATUS_MODE           0x1f        // KSU, ERL, EXL and IE: all clear in plain kernel mode
#define CONFIG_K0             7           // how the window at 0x80000000 is cached
#define CONFIG_K0_WRITE_BACK  3

// A routine may spill a0 to a3 into the four words above its incoming stack pointer.
#define ARGUMENT_AREA  16

// The only registers that change, besides ra and sp.
#define value   $t0
#define mask    $t1
#define source  $t2
#define cursor  $t3
#define stop    $t4

        .set    noreorder               // an indented instruction is in a delay slot
        .set    noat

        .section .text.startup_entry, "ax"
        .globl  startup
        .type   startup, @function
startup:
        // No watchpoint and no pending software interrupt.
        mtc0    $zero, CP0_WATCH_LO
        mtc0    $zero, CP0_WATCH_HI
        mtc0    $zero, CP0_CAUSE

        // Kernel mode with interrupts off. BEV and the rest stay as the boot loader left them.
        mfc0    value, CP0_STATUS
        li      mask, STATUS_CU0 | STATUS_MODE
        or      value, mask
        xori    value, STATUS_MODE
        mtc0    value, CP0_STATUS
        ehb

        // Write-back caching comes before the copy, which gains from it.
        mfc0    value, CP0_CONFIG
        li      mask, ~CONFIG_K0
        and     value, mask
        ori     value, CONFIG_K0_WRITE_BACK
        mtc0    value, CP0_CONFIG
        nop

        // The write to Compare also clears a pending timer interrupt.
        mtc0    $zero, CP0_COUNT
        mtc0    $zero, CP0_COMPARE
        ehb

        // Where are we? la gives an address as linked, bal the same address as we run.
        la      value, .Ltest_point
        bal     .Ltest_point
         nop
.Ltest_point:
        subu    source, $ra, value
        la      stop, copy_end
        beqz    source, .Lin_place
         nop

        // Move the whole image, the stream too, out of the kernel's way.
        la      cursor, link_address
        addu    source, cursor
.Lcopy_word:
        lw      value, 0(source)
        addiu   cursor, 4
        sw      value, -4(cursor)
        bne     cursor, stop, .Lcopy_word
         addiu  source, 4

        // The copy is in the data cache, where instruction fetch does not look. The link asserts
        // that it is whole lines, and it is never empty.
        la      cursor, link_address
.Lmaintain_line:
        cache   HIT_WRITEBACK_INV_D, 0(cursor)
        cache   HIT_INVALIDATE_I, 0(cursor)
        addiu   cursor, CACHE_LINE_SIZE
        bne     cursor, stop, .Lmaintain_line
         nop
        sync

.Lin_place:
        // The variables begin where the copy ends.
        move    cursor, stop
        la      stop, stack_bottom
.Lzero_word:
        addiu   cursor, 4
        bne     cursor, stop, .Lzero_word
         sw     $zero, -4(cursor)

        la      $sp, stack_top - ARGUMENT_AREA
        la      value, load_kernel
        jr      value
         nop
        .size   startup, . - startup
