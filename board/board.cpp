/*
 * Runs a MIPS program under Unicorn, records what it does and decides when the run ends. After
 * load has placed an image and set pc, run enters the emulator, which calls back into the board
 * before instructions, on loads and stores, and for the UART's registers. These callbacks append
 * to events and update the dirty_ and stale_ bits of the cache lines. They end a run through stop,
 * which keeps its reason in end_ for run to return. RAM is plain host memory shared with the
 * emulator, so read and write reach it without any callback.
 */
#include "board/board.h"

#include <endian.h>
#include <sys/mman.h>
#include <unicorn/unicorn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// A multiple of both junk_size and line_size: make_ram tiles it with whole views, and the line
// tables divide it evenly.
constexpr uint32_t ram_size = 256 << 20;
constexpr uint32_t line_size = 32;
constexpr uint32_t page_size = 0x1000;

constexpr uint32_t transmit_offset = 0x00;
constexpr uint32_t line_status_offset = 0x14;

// The board spells out the processor's encodings for itself, so that it checks the loader's.
constexpr uint32_t hit_invalidate_i = 0x10;
constexpr uint32_t hit_writeback_inv_d = 0x15;

struct Encoding {
  uint32_t mask;
  uint32_t bits;

  bool matches(uint32_t instruction) const { return (instruction & mask) == bits; }
};
constexpr Encoding mtc0{0xFFE00000, 0x40800000};
constexpr Encoding cache{0xFC000000, 0xBC000000};
constexpr Encoding ehb{0xFFFFFFFF, 0x000000C0};
// The mask leaves out bits 6 to 10, where sync carries its type, so every type of sync matches.
constexpr Encoding sync_any{0xFFFFF83F, 0x0000000F};
constexpr Encoding addiu_sp_sp{0xFFFF0000, 0x27BD0000};
// The offset of -1 counts in words from the delay slot, which brings the branch back to its own
// address.
constexpr Encoding branch_to_itself{0xFFFFFFFF, 0x1000FFFF};

// Dropping the top three bits makes both windows meet: 0x80001000 and 0xA0001000 both give 0x1000.
uint32_t physical(uint32_t address) {
  return address & 0x1FFFFFFF;
}

// Through the cached window or the uncached one; nothing sets up a TLB here.
bool in_ram(uint32_t address) {
  return address >= 0x80000000 && address < 0xC0000000 && physical(address) < ram_size;
}

uint32_t line_of(uint32_t address) {
  return physical(address) / line_size;
}

uint32_t big_endian_word(const uint8_t* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return be32toh(word);
}

void check(uc_err error) {
  if (error != UC_ERR_OK) fail("The emulator failed: ", uc_strerror(error), ".");
}

constexpr uint32_t junk_size = 4 << 20;

// The generator has its default seed, so the junk is the same in every process and a failure that
// depends on it can be repeated. A short write counts as a failure too.
int make_junk_file() {
  std::vector<uint32_t> junk(junk_size / sizeof(uint32_t));
  std::ranges::generate(junk, std::mt19937{});
  const int file = memfd_create("junk", MFD_CLOEXEC);
  if (file < 0 || ::write(file, junk.data(), junk_size) != junk_size) fail("Cannot make RAM.");
  return file;
}

// Copy-on-write views of one block of junk, so that a board costs only the pages that it touches.
std::shared_ptr<uint8_t> make_ram() {
  static const int junk_file = make_junk_file();
  // This reserves one contiguous range. MAP_FIXED replaces whatever is mapped at its address, so
  // the views below may only go where the range is already ours.
  void* const start = mmap(nullptr, ram_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) fail("Cannot make RAM.");
  std::shared_ptr<uint8_t> ram(static_cast<uint8_t*>(start), [](void* p) { munmap(p, ram_size); });
  for (uint32_t offset = 0; offset < ram_size; offset += junk_size) {
    if (mmap(ram.get() + offset, junk_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED,
             junk_file, 0) == MAP_FAILED) {
      fail("Cannot make RAM.");
    }
  }
  return ram;
}

std::shared_ptr<uc_engine> make_processor() {
  uc_engine* engine = nullptr;
  check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_BIG_ENDIAN), &engine));
  std::shared_ptr<uc_engine> processor(engine, uc_close);
  // Unicorn accepts a model only before the engine is initialised, so this has to come before any
  // memory is mapped or register written.
  check(uc_ctl_set_cpu_model(engine, UC_CPU_MIPS32_74KF));
  return processor;
}

// Unicorn hands back the pointer that was registered with the callback, which is the board's
// `this`. The board must therefore stay at one address, and that is why it cannot be copied.
Board& board_of(void* user_data) {
  return *static_cast<Board*>(user_data);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, End end) {
  // Indexed by the value of End, so the order here must follow the enumerators.
  constexpr const char* names[] = {"hand-off to the kernel",
                                   "halt",
                                   "breakpoint",
                                   "processor exception",
                                   "code not coherent in the caches",
                                   "instruction budget spent"};
  return out << names[static_cast<int>(end)];
}

// The line tables start out false, so untouched RAM counts as coherent. The registers get
// recognisable junk, such as 0xDEAD1D01 for register 29; register 0 is left out because it is
// fixed at zero. ram_ is declared before processor_ and so destroyed after it: the engine is
// closed while its memory is still mapped.
Board::Board(uint32_t uart_base)
    : uart_base_(uart_base),
      ram_(make_ram()),
      processor_(make_processor()),
      dirty_(ram_size / line_size),
      stale_(ram_size / line_size) {
  check(uc_mem_map_ptr(processor_.get(), 0, ram_size, UC_PROT_ALL, ram_.get()));
  attach_uart();
  attach_observers();
  for (int number = 1; number < 32; ++number) set_reg(number, 0xDEAD0001 + (number << 8));
}

// before_access sees to it that only the two right accesses count as the UART's.
void Board::attach_uart() {
  const uc_cb_mmio_read_t read_status = [](uc_engine*, uint64_t, unsigned, void* self) -> uint64_t {
    Board& board = board_of(self);
    const uint32_t status = board.line_status.front();
    // With answers 0x00 and 0x60, the first read gives 0x00 and all later ones 0x60. The queue
    // must not be empty, since front is taken without a test.
    if (board.line_status.size() > 1) board.line_status.pop_front();
    board.events.push_back({Event::status_read, status});
    return status;
  };
  const uc_cb_mmio_write_t transmit = [](uc_engine*, uint64_t, unsigned, uint64_t word,
                                         void* self) {
    Board& board = board_of(self);
    board.events.push_back({Event::transmit, static_cast<uint32_t>(word)});
    if (board.on_transmit) board.on_transmit(static_cast<char>(word));
  };
  // Two pages, as the registers may straddle a boundary.
  check(uc_mmio_map(processor_.get(), physical(uart_base_) & ~(page_size - 1), 2 * page_size,
                    read_status, this, transmit, this));
}

void Board::attach_observers() {
  const uc_cb_hookcode_t on_code = [](uc_engine*, uint64_t address, uint32_t, void* self) {
    board_of(self).before_instruction(static_cast<uint32_t>(address));
  };
  const uc_cb_hookmem_t on_memory = [](uc_engine*, uc_mem_type type, uint64_t address, int size,
                                       int64_t, void* self) {
    board_of(self).before_access({type == UC_MEM_WRITE, uint32_t(address), uint32_t(size)});
  };
  // A range from 1 to 0 means every address.
  uc_hook hook;
  check(uc_hook_add(processor_.get(), &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), this,
                    uint64_t{1}, uint64_t{0}));
  check(uc_hook_add(processor_.get(), &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                    reinterpret_cast<void*>(on_memory), this, uint64_t{1}, uint64_t{0}));
}

// The entry point moves with the segment: an image for 0x80100000 with its entry at 0x80100010,
// placed at 0x81000000, starts at 0x81000010. load_address_ stays the image's own address, because
// arriving there is what counts as the hand-off. Placing the bytes leaves dirty_ and stale_ as
// they are.
void Board::load(const ElfFile& image, const Arguments& arguments, std::optional<uint32_t> at) {
  const uint32_t place = at.value_or(image.address);
  write(place, image.segment);
  load_address_ = image.address;
  pc = place + (image.entry - image.address);
  for (int i = 0; i < 4; ++i) set_reg(a0 + i, arguments[i]);
}

// instructions keeps counting over all runs, so the budget is measured from where this run began:
// after 5000 instructions, run(1000) stops at 6000 at the latest.
End Board::run(uint64_t budget) {
  first_instruction_ = instructions;
  budget_ = budget;
  end_.reset();
  // If the emulator stops and we did not ask it to, the processor could not go on.
  uc_emu_start(processor_.get(), pc, 0, 0, 0);
  return end_.value_or(End::exception);
}

void Board::stop(End end) {
  // The first reason wins; a later call cannot replace it.
  if (!end_) end_ = end;
  uc_emu_stop(processor_.get());
}

// This also runs for a delay slot that a branch-likely instruction annuls, so such a slot is
// counted. On a real core it takes its time too.
void Board::before_instruction(uint32_t address) {
  if (end_) return stop(*end_);  // a stop that is asked for in a delay slot can come late
  // Set before the checks, so that pc names the instruction that was refused, or the one whose
  // access ended the run. A late call after a stop returns above and leaves it alone.
  pc = address;
  if (!in_ram(address)) return stop(End::exception);

  const uint32_t instruction = big_endian_word(ram_.get() + physical(address));
  const uint64_t spent = instructions - first_instruction_;
  // Tested outside the condition below, so it holds for the first instruction as well, and it
  // outranks a hand-off at the same address.
  if (stale_[line_of(address)]) return stop(End::incoherent);
  if (spent > 0) {
    // An empty optional equals no address, so an unset breakpoint or load address never ends a
    // run.
    if (address == breakpoint) return stop(End::breakpoint);
    if (address == load_address_) return stop(End::hand_off);
    if (branch_to_itself.matches(instruction)) return stop(End::halt);
  }
  // Tested last, so a hand-off reached just as the budget is spent is still reported as a
  // hand-off. A budget of 0 runs nothing.
  if (spent >= budget_) return stop(End::out_of_budget);
  ++instructions;
  record(instruction);
}

// Called before the instruction executes, so registers still hold its inputs and results must be
// worked out here.
void Board::record(uint32_t instruction) {
  const uint32_t rs = instruction >> 21 & 31;
  const uint32_t rt = instruction >> 16 & 31;
  const uint32_t rd = instruction >> 11 & 31;
  // The low half is signed: 0x27BDFFE0 gives -32.
  const auto offset = static_cast<int16_t>(instruction);

  if (addiu_sp_sp.matches(instruction)) {
    // With sp at 0x80200000 and an offset of -32, the new frame's bottom is 0x801FFFE0. Closing a
    // frame raises sp and so leaves the minimum alone.
    lowest_sp = std::min(lowest_sp, reg(sp) + offset);
  } else if (cache.matches(instruction)) {
    maintain_line(rt, reg(rs) + offset);
  } else if (mtc0.matches(instruction)) {
    // Register 16 with select 1 is recorded as 48.
    events.push_back({Event::cp0_write, reg(rt), rd + 32 * (instruction & 7)});
  } else if (ehb.matches(instruction)) {
    events.push_back({Event::ehb});
  } else if (sync_any.matches(instruction)) {
    events.push_back({Event::sync});
  }
}

// The order of the two operations matters. Write-back and then invalidate clears both bits; if the
// invalidate comes first, the line is still dirty and stays stale, as the instruction cache could
// refill from old memory. Other operations are only recorded.
void Board::maintain_line(uint32_t operation, uint32_t address) {
  events.push_back({Event::cache, address, operation});
  if (!in_ram(address)) return stop(End::exception);
  const uint32_t line = line_of(address);
  if (operation == hit_writeback_inv_d) dirty_[line] = false;
  if (operation == hit_invalidate_i && !dirty_[line]) stale_[line] = false;
}

void Board::before_access(const Access& access) {
  if (!in_ram(access.address)) {
    const uint32_t allowed = uart_base_ + (access.store ? transmit_offset : line_status_offset);
    if (access.address != allowed || access.size != 4) stop(End::exception);
    return;
  }
  // The window makes no difference: a store at 0xA0001000 marks the same line as one at
  // 0x80001000.
  if (access.store) dirty_[line_of(access.address)] = stale_[line_of(access.address)] = true;
  // The access has not happened yet, so a callback that reads RAM on a store sees the old content.
  if (on_access) on_access(access);
}

uint8_t* Board::ram_at(uint32_t address, uint32_t size) const {
  // Compares with the room that is left instead of adding, as address + size could wrap. At
  // physical 0x0FFFFFF0, 16 bytes pass and 17 do not.
  if (!in_ram(address) || size > ram_size - physical(address)) {
    fail("The board has no ", size, " bytes of RAM at ", hex(address), ".");
  }
  return ram_.get() + physical(address);
}

Bytes Board::read(uint32_t address, uint32_t size) const {
  const uint8_t* const start = ram_at(address, size);
  return Bytes(start, start + size);
}

uint32_t Board::read_word(uint32_t address) const {
  return big_endian_word(ram_at(address, sizeof(uint32_t)));
}

void Board::write(uint32_t address, const Bytes& content) {
  std::ranges::copy(content, ram_at(address, content.size()));
}

void Board::write_word(uint32_t address, uint32_t word) {
  word = htobe32(word);
  std::memcpy(ram_at(address, sizeof word), &word, sizeof word);
}

uint32_t Board::reg(int number) const {
  uint32_t value = 0;
  check(uc_reg_read(processor_.get(), UC_MIPS_REG_0 + number, &value));
  return value;
}

void Board::set_reg(int number, uint32_t value) {
  check(uc_reg_write(processor_.get(), UC_MIPS_REG_0 + number, &value));
}

Arguments Board::arguments() const {
  return {reg(a0), reg(a0 + 1), reg(a0 + 2), reg(a0 + 3)};
}

bool Board::coherent(uint32_t start, uint32_t end) const {
  for (uint32_t line = line_of(start); line <= line_of(end - 1); ++line) {
    if (stale_.at(line)) return false;
  }
  return true;
}

std::string Board::serial() const {
  std::string text;
  for (const Event& event : events) {
    if (event.kind == Event::transmit) text += static_cast<char>(event.value);
  }
  return text;
}
