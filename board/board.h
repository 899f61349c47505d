// An emulated router: a 74Kf processor, 256 MiB of RAM that starts out as junk, a UART, and as much
// of the caches as it takes to notice when code is run from a line that was not maintained.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "image/tool/elf_file.h"

struct uc_struct;

// Why a run ended.
enum class End {
  hand_off,       // the processor came to the load address, and is about to run what is there
  halt,           // it came to a branch to itself
  breakpoint,     // it came to the breakpoint
  exception,      // it took an exception, or used an address where the board has nothing
  incoherent,     // it was about to run code that its caches might not have shown it
  out_of_budget,  // it ran all the instructions that it was allowed
};
std::ostream& operator<<(std::ostream& out, End end);

// Something that the processor did and that leaves no trace in RAM.
struct Event {
  enum Kind { cp0_write, cache, ehb, sync, status_read, transmit };

  Kind kind;
  uint32_t value = 0;  // the word written or read; for cache, the address
  uint32_t which = 0;  // for cp0_write, register + 32 * select; for cache, the operation

  bool operator==(const Event&) const = default;
};

// A load from RAM or a store to it.
struct Access {
  bool store;
  uint32_t address;
  uint32_t size;
};

// General registers by number.
enum Register { v0 = 2, a0 = 4, sp = 29, ra = 31 };

using Arguments = std::array<uint32_t, 4>;

class Board {
 public:
  explicit Board(uint32_t uart_base);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Plays the boot loader: places the image's segment where it asks to be, or else `at`, and makes
  // ready to enter it with a0 to a3.
  void load(const ElfFile& image, const Arguments& arguments, std::optional<uint32_t> at = {});

  // Runs from pc. The first instruction ends nothing, so that a run can go on from a hand-off, a
  // halt or a breakpoint. None can go on from the other ends.
  End run(uint64_t budget);

  // RAM, as a debugger sees it: no cache is involved.
  Bytes read(uint32_t address, uint32_t size) const;
  uint32_t read_word(uint32_t address) const;
  void write(uint32_t address, const Bytes& content);
  void write_word(uint32_t address, uint32_t word);

  uint32_t reg(int number) const;
  void set_reg(int number, uint32_t value);
  Arguments arguments() const;

  // Whether every line that touches [start, end) could safely be run.
  bool coherent(uint32_t start, uint32_t end) const;

  // The low bytes of the words that were transmitted.
  std::string serial() const;

  // Settings for the next run.
  uint32_t pc = 0;                         // after a run: where it ended
  std::optional<uint32_t> breakpoint;      // not in a delay slot
  std::deque<uint32_t> line_status{0x60};  // the UART's answers in turn; the last one stays
  std::function<void(const Access&)> on_access;
  std::function<void(char)> on_transmit;

  // The record of all runs so far.
  std::vector<Event> events;
  uint64_t instructions = 0;
  uint32_t lowest_sp = UINT32_MAX;  // over every frame that was opened

 private:
  uint8_t* ram_at(uint32_t address, uint32_t size) const;
  void attach_uart();
  void attach_observers();
  void stop(End end);

  void before_instruction(uint32_t address);
  void record(uint32_t instruction);
  void maintain_line(uint32_t operation, uint32_t address);
  void before_access(const Access& access);

  uint32_t uart_base_;
  std::optional<uint32_t> load_address_;
  std::shared_ptr<uint8_t> ram_;
  std::shared_ptr<uc_struct> processor_;

  // For each cache line of RAM. A store makes it both; it is stale until it has been written back
  // and then invalidated in the instruction cache, in that order.
  std::vector<bool> dirty_;
  std::vector<bool> stale_;

  uint64_t first_instruction_ = 0;
  uint64_t budget_ = 0;
  std::optional<End> end_;
};
