#include "stf/diff_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/address_set.h"
#include "stf/chip_images.h"
#include "stf/diff_sides.h"
#include "stf/field_text.h"
#include "stf/input_copy.h"
#include "stf/language_loader.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

int bits_for(std::size_t size) {
  int bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  return std::max(bits, 1);
}

// What a block of addresses is.
enum class Kind {
  kValues,     // both give them, with other values
  kNotInA,     // the first side leaves them out
  kNotInB,     // the second side does
  kNotInBoth,  // both do
  kExtra,      // past the smaller side, the larger holds a value other than the fill
};

// A block of addresses of one kind, with the same values and deciders on each side.
struct Block {
  std::size_t first;
  std::size_t last;
  std::string pattern;  // when the block is one pattern
  std::size_t sample;   // an address of it, for its values
  Kind kind = Kind::kValues;
};

Kind kind_at(const Side& a, const Side& b, std::size_t address) {
  const bool in_a = a.given(address), in_b = b.given(address);
  if (!in_a) return in_b ? Kind::kNotInA : Kind::kNotInBoth;
  return in_b ? Kind::kValues : Kind::kNotInB;
}

// Differing addresses of a memory of table size, grouped by what each side holds there,
// each group written as patterns where the addresses form them.
std::vector<Block> patterns_of(const Side& a, const Side& b, const std::vector<std::size_t>& differ,
                               int n) {
  using Key = std::tuple<std::uint8_t, std::uint8_t, std::int64_t, std::int64_t, int, int>;
  std::map<Key, std::vector<std::size_t>> groups;
  for (std::size_t address : differ)
    groups[{a.bytes[address], b.bytes[address], a.is_table ? a.deciders[address] : 0,
            b.is_table ? b.deciders[address] : 0, a.slice_at(address), b.slice_at(address)}]
        .push_back(address);
  const std::size_t size = std::size_t{1} << n;
  std::vector<Block> blocks;
  std::vector<bool> marked;  // one group's addresses at a time
  for (const auto& [key, addresses] : groups) {
    marked.assign(size, false);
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
  }
  return blocks;
}

// The blocks listed, in address order, and the count of those past the limit: each handed
// to `list` as it comes, or kept where there is none.
struct Blocks {
  std::vector<Block> blocks;
  std::size_t limit;
  std::function<void(const Block&)> list = nullptr;
  std::size_t listed = 0;
  std::size_t more = 0;
  void add(const Block& block) {
    if (listed >= limit) {
      ++more;
      return;
    }
    ++listed;
    if (list) {
      list(block);
    } else {
      blocks.push_back(block);
    }
  }
};

// Runs of `kind` from `first` on, in address order: the next address of the run must hold
// the same as the first.
template <typename KindAt, typename Same>
void add_runs(std::size_t from, std::size_t to, KindAt kind_of, Same same, Blocks& listing,
              std::size_t& count) {
  for (std::size_t address = from; address < to;) {
    const std::optional<Kind> kind = kind_of(address);
    if (!kind) {
      ++address;
      continue;
    }
    std::size_t last = address;
    while (last + 1 < to && kind_of(last + 1) == kind && same(address, last + 1)) ++last;
    listing.add({address, last, "", address, *kind});
    count += last - address + 1;
    address = last + 1;
  }
}

// For a side in the language, the block told by its fields: the addresses as a row's
// conditions, each side's word as its assignments, and the fields that differ.
std::string fields_text(const Block& block, const Side& a, const Side& b) {
  const Side& named = a.language ? a : b;
  if (!named.language) return "";
  const LanguageTable& fields = *named.language;
  if (word_width(fields) > 8) return "";  // a byte is then a slice of a word, not the word
  std::string where = pattern_text(fields, block.pattern);
  if (block.pattern.empty()) {
    where = address_text(fields, static_cast<std::uint32_t>(block.first));
    if (block.last != block.first)
      where += " to " + address_text(fields, static_cast<std::uint32_t>(block.last));
  }
  // An image's word by the fields of the table it is compared with.
  const auto word = [&fields](const Side& side, std::size_t address) {
    return word_text(side.language ? *side.language : fields, side.bytes[address]);
  };
  const std::vector<std::string> differ =
      differing_fields(fields, a.bytes[block.sample], b.bytes[block.sample]);
  return "  " + where + " -> " + word(a, block.sample) + " | " + word(b, block.sample) + " (" +
         names_in_prose(differ) + (differ.size() == 1 ? " differs" : " differ") + ")\n";
}

std::string block_text(const Block& block, const Side& a, const Side& b, const Side& larger,
                       const DiffOptions& options, int digits) {
  // A run as its first and last address, a scattered pattern as the pattern alone.
  const bool scattered = !block.pattern.empty() && block.first == block.last &&
                         block.pattern.find('X') != std::string::npos;
  std::string where = scattered ? block.pattern : hex(block.first, digits);
  if (block.last != block.first) where += "-" + hex(block.last, digits);
  if (!block.pattern.empty() && !scattered) where += " " + block.pattern;
  switch (block.kind) {
    case Kind::kValues: {
      // Of a table whose word is wider than a byte, the fields the differing bits are of.
      const Side& fielded = a.language ? a : b;
      const std::string fields =
          fielded.slice_at(block.sample) < 0 || word_width(*fielded.language) <= 8
              ? ""
              : fields_in(*fielded.language, fielded.slice_at(block.sample),
                          static_cast<std::uint8_t>(a.bytes[block.sample] ^ b.bytes[block.sample]));
      return where + ": " + hex(a.bytes[block.sample], 2) + decided_by(a, block.sample) + " | " +
             hex(b.bytes[block.sample], 2) + decided_by(b, block.sample) +
             (fields.empty() ? "\n" + fields_text(block, a, b) : "  " + fields + "\n");
    }
    case Kind::kNotInA:
      return where + ": not in " + a.name + "\n";
    case Kind::kNotInB:
      return where + ": not in " + b.name + "\n";
    case Kind::kNotInBoth:
      return where + ": not in " + a.name + " or " + b.name + "\n";
    case Kind::kExtra:
      return where + ": " + hex(larger.bytes[block.sample], 2) + " in " + larger.name + ", not " +
             hex(options.fill, 2) + "\n";
  }
  return where + "\n";
}

}  // namespace

Result<ExitStatus> run_diff(const DiffOptions& options) {
  Side a, b;
  Descriptor a_copy, b_copy;  // of standard input, for a side that is "-"
  const bool quiet = options.listing == Listing::kQuiet;
  // Each side's warnings as soon as it is read: the other may still be refused.
  for (auto [path, named, offset, option, side, copy] :
       {std::tuple{&options.a, &options.a_format, &options.a_offset, "--a-offset", &a, &a_copy},
        std::tuple{&options.b, &options.b_format, &options.b_offset, "--b-offset", &b, &b_copy}}) {
    if (const Done read = read_side(*path, *named, *offset, option, options, *side, *copy);
        !read.ok())
      return read.failure();
    if (!quiet)
      for (const std::string& warning : side->warnings)
        if (const Done told = put(Stream::kErr, warning + "\n"); !told.ok()) return told.failure();
  }
  // An offset is of an image's addresses; a table's start at 0.
  if (options.offset && a.is_table && b.is_table)
    return trouble("both sides are tables, whose addresses start at 0: --offset applies to images");
  for (const Side* side : {&a, &b})
    if (side->offset > 0 && !quiet)
      if (const Done told = put(Stream::kOut, "note: " + side->name + " is compared from " +
                                                  hex(side->offset, 2) + " on, as address 0\n");
          !told.ok())
        return told.failure();
  // No offset is guessed (a read-back that leaves its first bytes out would be moved), but
  // an image that starts above 0 is told of, with the option that places it.
  for (const auto& [side, option] : {std::pair{&a, "--a-offset"}, std::pair{&b, "--b-offset"}})
    if (side->first_given > 0 && side->first_given < side->bytes.size() && !quiet)
      if (const Done told =
              put(Stream::kOut, "note: " + side->name + " gives no address below " +
                                    hex(side->first_given, 2) + "; " + option + " " +
                                    hex(side->first_given, 2) + " compares it from there\n");
          !told.ok())
        return told.failure();
  // A table sets the range compared; an image that stops short of it leaves addresses out.
  if (a.is_table != b.is_table)
    reach(a.is_table ? b : a, (a.is_table ? a : b).bytes.size(), options);
  std::string text;
  const std::size_t common = std::min(a.bytes.size(), b.bytes.size());
  if (a.is_table && b.is_table && a.address_lines != b.address_lines)
    text += "note: " + a.name + " has N = " + std::to_string(a.address_lines) + ", " + b.name +
            " has N = " + std::to_string(b.address_lines) + ": compared over the first " +
            std::to_string(common) + " addresses\n";
  const Side& larger = a.bytes.size() > b.bytes.size() ? a : b;
  const int digits = std::max(2, (bits_for(larger.bytes.size()) + 3) / 4);
  const int n = bits_for(common);
  // The listing is written as it is made, a megabyte at a time, so that a limit of
  // millions of runs keeps the memory bounded.
  Done written;
  const auto flush = [&](std::size_t at_least) {
    if (quiet || text.size() < at_least || !written.ok()) return;
    written = put(Stream::kOut, text);
    text.clear();
  };
  Blocks listing{{}, quiet ? 0 : options.max_runs, [&](const Block& block) {
                   text += block_text(block, a, b, larger, options, digits);
                   flush(std::size_t{1} << 20);
                 }};
  std::size_t differing = 0;
  const auto same_values = [&](std::size_t x, std::size_t y) {
    return a.bytes[x] == a.bytes[y] && b.bytes[x] == b.bytes[y] && a.slice_at(x) == a.slice_at(y) &&
           b.slice_at(x) == b.slice_at(y);
  };
  const auto same_holes = [](std::size_t, std::size_t) { return true; };
  if (n <= 16 && (std::size_t{1} << n) == common) {
    // Memories of table size: values as patterns, holes as runs.
    std::vector<std::size_t> differ;
    for (std::size_t address = 0; address < common; ++address)
      if (kind_at(a, b, address) == Kind::kValues && a.bytes[address] != b.bytes[address])
        differ.push_back(address);
    std::vector<Block> blocks = patterns_of(a, b, differ, n);
    Blocks holes{{}, common};
    add_runs(
        0, common,
        [&](std::size_t address) -> std::optional<Kind> {
          const Kind kind = kind_at(a, b, address);
          return kind == Kind::kValues ? std::nullopt : std::optional<Kind>(kind);
        },
        same_holes, holes, differing);
    differing += differ.size();
    blocks.insert(blocks.end(), holes.blocks.begin(), holes.blocks.end());
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& x, const Block& y) { return x.first < y.first; });
    for (const Block& block : blocks) listing.add(block);
  } else {
    // Larger images: runs, found in address order and kept up to the limit.
    add_runs(
        0, common,
        [&](std::size_t address) -> std::optional<Kind> {
          const Kind kind = kind_at(a, b, address);
          if (kind == Kind::kValues && a.bytes[address] == b.bytes[address]) return std::nullopt;
          return kind;
        },
        [&](std::size_t x, std::size_t y) {
          return kind_at(a, b, x) != Kind::kValues || same_values(x, y);
        },
        listing, differing);
  }
  // The extra bytes of the larger image: a note when they all hold the fill value, else
  // the runs that do not.
  std::size_t unfilled = 0;
  if (larger.bytes.size() > common && !larger.is_table) {
    const bool larger_is_a = &larger == &a;
    add_runs(
        common, larger.bytes.size(),
        [&](std::size_t address) -> std::optional<Kind> {
          if (!larger.given(address)) return larger_is_a ? Kind::kNotInA : Kind::kNotInB;
          if (larger.bytes[address] == options.fill) return std::nullopt;
          return Kind::kExtra;
        },
        [&](std::size_t x, std::size_t y) {
          return !larger.given(x) || larger.bytes[x] == larger.bytes[y];
        },
        listing, unfilled);
  }
  if (listing.more > 0) text += "and " + std::to_string(listing.more) + " more runs\n";
  if (larger.bytes.size() > common && !larger.is_table) {
    const std::string span = std::to_string(larger.bytes.size() - common) + " more bytes (" +
                             hex(common, digits) + "-" + hex(larger.bytes.size() - 1, digits) + ")";
    text += unfilled == 0
                ? "note: " + larger.name + " has " + span + ", all " + hex(options.fill, 2) + "\n"
                : larger.name + " has " + span + ", not all " + hex(options.fill, 2) + "\n";
  }
  text += std::to_string(differing) + " of " + std::to_string(common) +
          (differing == 1 ? " addresses differs" : " addresses differ") + "\n";
  flush(0);
  if (!written.ok()) return written.failure();
  return differing > 0 || unfilled > 0 ? ExitStatus::kTableErrors : ExitStatus::kSuccess;
}

Run setup_diff(CLI::App& command) {
  struct Typed {
    DiffOptions options;
    std::string a_format, b_format, fill = "FF", holes = "differ", offset, a_offset, b_offset, chip;
    bool quiet = false, lenient = false;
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
  command
      .add_option("--a-format", typed->a_format,
                  "What A holds (found from its extension, else its contents)")
      ->check(CLI::IsMember(side_names));
  command
      .add_option("--b-format", typed->b_format,
                  "What B holds (found from its extension, else its contents)")
      ->check(CLI::IsMember(side_names));
  command
      .add_option("--holes", typed->holes,
                  "Addresses a file leaves out: 'differ' (the default) or 'fill' (take --fill)")
      ->check(CLI::IsMember({"differ", "fill"}));
  command.add_flag("--lenient", typed->lenient,
                   "Read what a broken image file holds, each problem a warning");
  command
      .add_option("--fill", typed->fill,
                  "The value extra bytes of the larger image may all hold, and --holes=fill takes "
                  "(default FF)")
      ->check(given());
  command
      .add_option("--max-runs", typed->options.max_runs, "Runs listed, then a count (default 50)")
      ->check(CLI::NonNegativeNumber);
  command
      .add_option("--offset", typed->offset,
                  "Compare each image side from this address on, as address 0: 0x8000")
      ->check(given());
  command.add_option("--a-offset", typed->a_offset, "Compare A, an image, from this address on")
      ->check(given());
  command.add_option("--b-offset", typed->b_offset, "Compare B, an image, from this address on")
      ->check(given());
  command
      .add_option("--chip", typed->chip,
                  "Of a table whose layout is chips, compare this chip's image")
      ->check(given());
  command.add_flag("-q,--quiet", typed->quiet, "Print nothing; only set the exit status");
  command.callback([typed] {
    DiffOptions& options = typed->options;
    if (options.a == "-" && options.b == "-")
      throw CLI::ValidationError("diff", "only one side can be standard input");
    const std::optional<std::uint8_t> value = parse_byte(typed->fill);
    if (!value)
      throw CLI::ValidationError("--fill",
                                 "'" + escaped(typed->fill) + "' is not a byte in hex (00 to FF)");
    options.fill = *value;
    // One offset for every image side; a side's own offset before it.
    for (auto [text, option, offset] :
         {std::tuple{&typed->offset, "--offset", &options.offset},
          std::tuple{&typed->a_offset, "--a-offset", &options.a_offset},
          std::tuple{&typed->b_offset, "--b-offset", &options.b_offset}}) {
      if (text->empty()) continue;
      *offset = parse_address(*text);
      if (!*offset)
        throw CLI::ValidationError(
            option, "'" + escaped(*text) + "' is not an address (decimal, 0x..., below 2^32)");
    }
    if (!typed->a_format.empty()) options.a_format = side_format_named(typed->a_format);
    if (!typed->b_format.empty()) options.b_format = side_format_named(typed->b_format);
    if (!typed->chip.empty()) options.chip = typed->chip;
    options.listing = typed->quiet ? Listing::kQuiet : Listing::kShown;
    options.holes = typed->holes == "fill" ? Holes::kFill : Holes::kDiffer;
    options.strictness = typed->lenient ? Strictness::kLenient : Strictness::kStrict;
  });
  return [typed] { return run_diff(typed->options); };
}

}  // namespace stf
