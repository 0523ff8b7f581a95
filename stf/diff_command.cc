#include "stf/diff_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/address_set.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"
#include "table/bits.h"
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

// Reads a side that is a table.
Done read_table_side(const std::string& path, Side& side) {
  Result<LoadedTable> table = load_for_command(path, Keep::kDeciders, "nothing to compare");
  if (!table.ok()) {
    Failure failure = table.failure();
    failure.status = ExitStatus::kTrouble;  // exit status 1 says the two differ
    return failure;
  }
  const std::size_t size = static_cast<std::size_t>(table->image->last_address) + 1;
  side.is_table = true;
  side.address_lines = table->parameters.address_line_count;
  side.bytes.assign(table->image->values.begin(), table->image->values.begin() + size);
  side.deciders.assign(table->image->deciders.get(), table->image->deciders.get() + size);
  return {};
}

// Reads a side; `input_copy` keeps standard input's copy open while the side is read.
Done read_side(std::string path, std::optional<SideFormat> named, std::uint8_t fill, Side& side,
               Descriptor& input_copy) {
  side.name = shown_name(path);
  if (path == "-") {
    // Read through a copy, as a side may be looked at twice (its format, then its bytes).
    input_copy = copy_of_standard_input();
    if (!input_copy.valid())
      return trouble(std::string("cannot read standard input: ") + std::strerror(errno));
    path = "/proc/self/fd/" + std::to_string(input_copy.get());
  }
  const ImageFile file{path, side.name};
  const Result<SideFormat> format = named ? Result<SideFormat>(*named) : detect_side_format(file);
  if (!format.ok()) return format.failure();
  if (format->kind == SideKind::kTable) return read_table_side(path, side);
  Result<std::vector<std::uint8_t>> bytes = format_entry(format->image).read(file, fill);
  if (!bytes.ok()) return bytes.failure();
  side.bytes = std::move(*bytes);
  return {};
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

Result<ExitStatus> run_diff(const DiffOptions& options) {
  Side a, b;
  Descriptor a_copy, b_copy;  // of standard input, for a side that is "-"
  if (const Done read = read_side(options.a, options.a_format, options.fill, a, a_copy);
      !read.ok())
    return read.failure();
  if (const Done read = read_side(options.b, options.b_format, options.fill, b, b_copy);
      !read.ok())
    return read.failure();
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
  if (!quiet)
    if (const Done written = put(Stream::kOut, text); !written.ok()) return written.failure();
  return differs ? ExitStatus::kTableErrors : ExitStatus::kSuccess;
}

Run setup_diff(CLI::App& command) {
  struct Typed {
    DiffOptions options;
    std::string a_format, b_format, fill = "FF";
    bool quiet = false;
  };
  auto typed = std::make_shared<Typed>();
  command.add_option("A", typed->options.a, "A state table or an image file ('-': standard input)")
      ->required()
      ->check(file_name());
  command.add_option("B", typed->options.b, "A state table or an image file ('-': standard input)")
      ->required()
      ->check(file_name());
  command.description("Compare two memories: tables or images (" + readable_format_list() + ")");
  const std::vector<std::string> side_names = side_format_names();
  command.add_option("--a-format", typed->a_format, "What A holds (found from its contents)")
      ->check(CLI::IsMember(side_names));
  command.add_option("--b-format", typed->b_format, "What B holds (found from its contents)")
      ->check(CLI::IsMember(side_names));
  command.add_option("--fill", typed->fill,
                     "The value extra bytes of the larger image may all hold (default FF)")
      ->check(given());
  command
      .add_option("--max-runs", typed->options.max_runs, "Runs listed, then a count (default 50)")
      ->check(CLI::NonNegativeNumber);
  command.add_flag("-q,--quiet", typed->quiet, "Print nothing; only set the exit status");
  command.callback([typed] {
    DiffOptions& options = typed->options;
    if (options.a == "-" && options.b == "-")
      throw CLI::ValidationError("diff", "only one side can be standard input");
    const std::optional<std::uint8_t> value = parse_byte(typed->fill);
    if (!value)
      throw CLI::ValidationError("--fill", "'" + escaped(typed->fill) + "' is not a byte in hex (00 to FF)");
    options.fill = *value;
    if (!typed->a_format.empty()) options.a_format = side_format_named(typed->a_format);
    if (!typed->b_format.empty()) options.b_format = side_format_named(typed->b_format);
    options.listing = typed->quiet ? Listing::kQuiet : Listing::kShown;
  });
  return [typed] { return run_diff(typed->options); };
}

}  // namespace stf
