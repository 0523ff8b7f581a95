#include "stf/diff_command.h"
#include "stf/text_form.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "stf/address_set.h"
#include "stf/table_loader.h"
#include "table/state_line.h"

namespace stf {
namespace {

// One side: its bytes and, for a table, the line that decides each address.
struct Side {
  std::string name;
  bool is_table = false;
  int address_lines = 0;  // N, for a table
  std::vector<std::uint8_t> bytes;
  std::vector<std::int64_t> deciders;
};

// A message about the file at `path`, naming it as the user does.
std::string named_as(std::string message, const std::string& path, const std::string& name) {
  for (std::size_t at = message.find(path); at != std::string::npos;
       at = message.find(path, at + name.size()))
    message.replace(at, path.size(), name);
  return message;
}

// Reads a side; false, with the message printed, when it cannot be.
bool read_side(std::string path, std::optional<SideFormat> named, std::uint8_t fill, Side& side,
               OwnedFd& input_copy, ExitStatus& status) {
  side.name = shown_name(path);
  if (path == "-") {
    // Read through a copy, as a side may be looked at twice (its format, then its bytes).
    input_copy.fd = copy_of_standard_input();
    if (input_copy.fd < 0) {
      print(stderr,
            std::string("stf diff: cannot read standard input: ") + std::strerror(errno) + "\n");
      status = ExitStatus::kTrouble;
      return false;
    }
    path = "/proc/self/fd/" + std::to_string(input_copy.fd);
  }
  SideFormat format;
  std::string error;
  if (named) {
    format = *named;
  } else if (!detect_format(path, format, error)) {
    print(stderr, "stf diff: " + named_as(error, path, side.name) + "\n");
    status = ExitStatus::kTrouble;
    return false;
  }
  if (format != SideFormat::kTable) {
    if (read_image(path, format, fill, side.bytes, error)) return true;
    print(stderr, "stf diff: " + named_as(error, path, side.name) + "\n");
    status = ExitStatus::kTrouble;
    return false;
  }
  LoadedTable table;
  Report report;
  report.file = side.name;
  if (load_for_command("diff", path, Keep::kDeciders, "nothing to compare", table, report) !=
      LoadStatus::kSound) {
    status = ExitStatus::kTrouble;  // exit status 1 says the two differ
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(table.image->last_address) + 1;
  side.is_table = true;
  side.address_lines = table.parameters.address_line_count;
  side.bytes.assign(table.image->values.begin(), table.image->values.begin() + size);
  side.deciders.assign(table.image->deciders.get(), table.image->deciders.get() + size);
  return true;
}

std::string decided_by(const Side& side, std::size_t address) {
  if (!side.is_table) return "";
  const std::int64_t by = side.deciders[address];
  return by == kDefaultDecider ? " (default)" : " (line " + std::to_string(file_line_of(by)) + ")";
}

int bits_for(std::size_t size) {
  int bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  return std::max(bits, 1);
}

// A block of differing addresses with the same values and deciders on each side.
struct Block {
  std::size_t first;
  std::size_t last;
  std::string pattern;  // when the block is one pattern
  std::size_t sample;   // an address of it, for its values
};

// Differing addresses grouped by what each side holds there, each group written as
// patterns where the addresses form them, else as runs, in address order.
std::vector<Block> blocks_of(const Side& a, const Side& b, const std::vector<std::size_t>& differ,
                             std::size_t common) {
  using Key = std::tuple<std::uint8_t, std::uint8_t, std::int64_t, std::int64_t>;
  std::map<Key, std::vector<std::size_t>> groups;
  for (std::size_t address : differ)
    groups[{a.bytes[address], b.bytes[address], a.is_table ? a.deciders[address] : 0,
            b.is_table ? b.deciders[address] : 0}]
        .push_back(address);
  const int n = bits_for(common);
  std::vector<Block> blocks;
  std::vector<bool> marked;  // one group's addresses at a time
  for (const auto& [key, addresses] : groups) {
    // Patterns for memories of table size; runs for larger images.
    if (n <= 16 && (std::size_t{1} << n) == common) {
      marked.assign(common, false);
      std::vector<std::uint32_t> seeds;
      for (std::size_t address : addresses) {
        marked[address] = true;
        seeds.push_back(static_cast<std::uint32_t>(address));
      }
      for (const std::string& pattern : cover(marked, seeds, n)) {
        std::size_t first = 0, last = 0;
        for (char c : pattern) {
          first = first << 1 | (c == '1');
          last = last << 1 | (c != '0');
        }
        const bool run = pattern.find_first_of("01", pattern.find('X')) == std::string::npos;
        blocks.push_back({first, run ? last : first, pattern, first});
      }
      continue;
    }
    for (std::size_t i = 0; i < addresses.size();) {
      std::size_t j = i;
      while (j + 1 < addresses.size() && addresses[j + 1] == addresses[j] + 1) ++j;
      blocks.push_back({addresses[i], addresses[j], "", addresses[i]});
      i = j + 1;
    }
  }
  std::sort(blocks.begin(), blocks.end(),
            [](const Block& x, const Block& y) { return x.first < y.first; });
  return blocks;
}

}  // namespace

ExitStatus run_diff(const DiffOptions& options) {
  Side a, b;
  ExitStatus status = ExitStatus::kSuccess;
  OwnedFd a_copy, b_copy;  // of standard input, for a side that is "-"
  if (!read_side(options.a, options.a_format, options.fill, a, a_copy, status) ||
      !read_side(options.b, options.b_format, options.fill, b, b_copy, status))
    return status;
  const bool quiet = options.listing == Listing::kQuiet;
  std::string text;
  const std::size_t common = std::min(a.bytes.size(), b.bytes.size());
  if (a.is_table && b.is_table && a.address_lines != b.address_lines)
    text += "note: " + a.name + " has N = " + std::to_string(a.address_lines) + ", " + b.name +
            " has N = " + std::to_string(b.address_lines) + ": compared over the first " +
            std::to_string(common) + " addresses\n";
  std::vector<std::size_t> differ;
  for (std::size_t address = 0; address < common; ++address)
    if (a.bytes[address] != b.bytes[address]) differ.push_back(address);
  const int digits = std::max(2, (bits_for(std::max(a.bytes.size(), b.bytes.size())) + 3) / 4);
  bool differs = !differ.empty();
  if (!quiet && differs) {
    const std::vector<Block> blocks = blocks_of(a, b, differ, common);
    const std::size_t listed = std::min(blocks.size(), options.max_runs);
    for (std::size_t i = 0; i < listed; ++i) {
      const Block& block = blocks[i];
      // A run as its first and last address, a scattered pattern as the pattern alone.
      const bool scattered = !block.pattern.empty() && block.first == block.last &&
                             block.pattern.find('X') != std::string::npos;
      std::string where = scattered ? block.pattern : hex(block.first, digits);
      if (block.last != block.first) where += "-" + hex(block.last, digits);
      if (!block.pattern.empty() && !scattered) where += " " + block.pattern;
      text += where + ": " + hex(a.bytes[block.sample], 2) + decided_by(a, block.sample) + " | " +
              hex(b.bytes[block.sample], 2) + decided_by(b, block.sample) + "\n";
    }
    if (listed < blocks.size())
      text += "and " + std::to_string(blocks.size() - listed) + " more runs\n";
  }
  // The extra bytes of the larger side: a note when they are all the fill value.
  const Side& larger = a.bytes.size() > b.bytes.size() ? a : b;
  const Side& smaller = a.bytes.size() > b.bytes.size() ? b : a;
  if (larger.bytes.size() > common && larger.is_table && !smaller.is_table) {
    // The image stops short of the table: the chip is too small for it.
    differs = true;
    text += larger.name + " has " + std::to_string(larger.bytes.size() - common) +
            " more addresses (" + hex(common, digits) + "-" + hex(larger.bytes.size() - 1, digits) +
            ") than " + smaller.name + " holds\n";
  } else if (larger.bytes.size() > common && !larger.is_table) {
    const std::size_t extra = larger.bytes.size() - common;
    const std::size_t unfilled = static_cast<std::size_t>(
        std::count_if(larger.bytes.begin() + static_cast<std::ptrdiff_t>(common),
                      larger.bytes.end(), [&](std::uint8_t byte) { return byte != options.fill; }));
    const std::string span =
        " (" + hex(common, digits) + "-" + hex(larger.bytes.size() - 1, digits) + ")";
    if (unfilled == 0) {
      text += "note: " + larger.name + " has " + std::to_string(extra) + " more bytes" + span +
              ", all " + hex(options.fill, 2) + "\n";
    } else {
      differs = true;
      text += larger.name + " has " + std::to_string(extra) + " more bytes" + span + "; " +
              std::to_string(unfilled) + " of them are not " + hex(options.fill, 2) + "\n";
    }
  }
  text += std::to_string(differ.size()) + " of " + std::to_string(common) +
          (differ.size() == 1 ? " addresses differs" : " addresses differ") + "\n";
  if (!quiet) print(stdout, text);
  return differs ? ExitStatus::kTableErrors : ExitStatus::kSuccess;
}

}  // namespace stf
