/*
 * Tells which line decides an address and which ones it overrides, what one line matches and
 * decides, or what every address holds. setup_explain lets exactly one of these through to
 * run_explain, which gives the loader a callback to note the lines matching the typed addresses
 * and the pattern of the asked line. A table in the language goes to explain_language; for a plain
 * one Explainer builds the text from the image, its deciders and those notes, with lines_again
 * supplying the lines it quotes. Output is written once, at the end, so a failure part way leaves
 * no partial explanation.
 */
#include "stf/explain_command.h"

#include <algorithm>
#include <memory>

#include <CLI/CLI.hpp>

#include "stf/address_set.h"
#include "stf/language_explain.h"
#include "stf/lines_again.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

// The newest of the earlier matching lines an address's explanation shows in full.
constexpr std::size_t kNewestOverShown = 8;

// The lines that match one address, noted as they are read: their count, the two
// oldest, and the newest, the deciding one among them; whatever the table's length.
struct Matches {
  std::uint32_t address = 0;
  std::int64_t count = 0;
  // Both stay -1 until such a match is noted. next_oldest is kept apart because the ring may have
  // dropped it by the time a gap is reported.
  std::int64_t oldest = -1, next_oldest = -1;
  // One slot more than the earlier lines shown, as the deciding line takes one too.
  std::int64_t newest[kNewestOverShown + 1] = {};  // a ring, by count
  // Ordinals must arrive in rising order: oldest and newest are told by order of arrival alone.
  void add(std::int64_t ordinal) {
    if (count == 0) oldest = ordinal;
    if (count == 1) next_oldest = ordinal;
    // count does not include this match yet, so the tenth match (count 9) lands in slot 0 and
    // replaces the first.
    newest[static_cast<std::size_t>(count) % std::size(newest)] = ordinal;
    ++count;
  }
  // The k-th newest (0: the newest of all).
  std::int64_t nth_newest(std::int64_t k) const {
    // Needs k below count and below 9, since older matches are overwritten. With count 12, k = 0
    // reads slot 11 % 9 = 2 and k = 8 reads slot 3, the fourth match.
    return newest[static_cast<std::size_t>(count - 1 - k) % std::size(newest)];
  }
};

// Builds the text of each mode and writes nothing itself. It refers to the table and the matches
// without copying them, so both must outlive it.
class Explainer {
 public:
  // A hex digit covers four address lines, rounded up: N = 9 gives (9 + 3) / 4 = 3 digits.
  Explainer(const LoadedTable& table, const std::vector<Matches>& matches, const Pattern& line)
      : table_(table),
        matches_(matches),
        line_(line),
        n_(table.parameters.address_line_count),
        address_digits_((n_ + 3) / 4) {}

  std::int64_t decider(std::uint32_t address) const { return table_.image->deciders[address]; }

  // The address must lie in the image and, unless the default decides it, have an entry in
  // matches_, for the search below is dereferenced unchecked; run_explain makes an entry for each
  // address that parses.
  Result<std::string> address(std::uint32_t address) const {
    const std::uint8_t value = table_.image->values[address];
    std::string text = "address " + std::to_string(address) + " = " +
                       hex(address, address_digits_) + " = " + bits_text(address, n_) + ": " +
                       hex(value, 2) + " = " + bits_text(value, 8) + "\n";
    const std::int64_t by = decider(address);
    if (by == kDefaultDecider) {
      return text + "  no line matches it: the default " +
             bits_text(table_.parameters.default_value, 8) + " (line 3)\n";
    }
    // The earlier lines that match too, newest first: the newest few and the oldest are
    // shown, the ones between them counted, so that a long table stays a short answer.
    const Matches& seen = *std::find_if(matches_.begin(), matches_.end(),
                                        [&](const Matches& m) { return m.address == address; });
    const std::int64_t matching = seen.count - 1;  // all but the deciding line
    std::vector<std::int64_t> over;
    // k starts at 1 because k = 0 is the deciding line; the stop at eight entries also keeps k
    // inside the ring.
    for (std::int64_t k = 1; k <= matching && over.size() < kNewestOverShown; ++k)
      over.push_back(seen.nth_newest(k));
    const std::int64_t oldest = seen.oldest, next_oldest = seen.next_oldest;
    // Negative when the loop took every earlier match, the oldest included: 6 earlier lines give 6
    // - 6 - 1 = -1. With 9 it is 0 and just the oldest is left; with 12 it is 3, a gap to be
    // counted.
    const std::int64_t between = matching - static_cast<std::int64_t>(over.size()) - 1;
    std::vector<std::int64_t> wanted = over;
    wanted.push_back(by);
    if (between >= 0) wanted.push_back(oldest);
    const Result<KeptLines> kept = lines_again(table_, wanted);
    if (!kept.ok()) return kept.failure();
    text += "  decided by line " + std::to_string(file_line_of(by)) + ": " + kept->at(by).text + "\n";
    for (std::int64_t k : over)
      text += "  over line " + std::to_string(file_line_of(k)) + ": " + kept->at(k).text + "\n";
    // The range may also span lines that do not match, so the count can be smaller than the range
    // suggests.
    if (between > 0)
      text += "  over " + counted(between, "more line", "more lines") + " that match it, lines " +
              std::to_string(file_line_of(next_oldest)) + " to " +
              std::to_string(file_line_of(over.back()) - 1) + "\n";
    if (between >= 0)
      text += "  over line " + std::to_string(file_line_of(oldest)) + ": " +
              kept->at(oldest).text + "\n";
    return text + "  over the default " + bits_text(table_.parameters.default_value, 8) + "\n";
  }

  // ordinal must be the line whose pattern the constructor got: addresses are found by line_, but
  // deciders are compared with ordinal.
  Result<std::string> line(std::int64_t ordinal) const {
    const Pattern pattern = line_;
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    std::vector<bool> matched(size), decided(size);
    std::int64_t match_count = 0, decide_count = 0;
    std::vector<std::int64_t> later;  // the later lines that take some of its addresses
    for (std::uint32_t a = 0; a < size; ++a) {
      if (!pattern.matches(a, n_)) continue;
      matched[a] = true;
      ++match_count;
      if (decider(a) == ordinal) {
        decided[a] = true;
        ++decide_count;
      } else {
        // A matched address not decided here belongs to a later matching line, which is pushed
        // once for each address it takes.
        later.push_back(decider(a));
      }
    }
    // unique drops only neighbouring equals, so the sort must come first; it also puts the later
    // lines in file order.
    std::sort(later.begin(), later.end());
    later.erase(std::unique(later.begin(), later.end()), later.end());
    const Result<KeptLines> kept = lines_again(table_, {ordinal});
    if (!kept.ok()) return kept.failure();
    std::string text = "line " + std::to_string(file_line_of(ordinal)) + ": " + kept->at(ordinal).text + "\n";
    text += "  matches " + std::to_string(match_count) +
            (match_count == 1 ? " address: " : " addresses: ") + joined(cover(matched, n_), 8) +
            "\n";
    text += decide_count == 0 ? std::string("  decides none of them\n")
                              : "  decides " + std::to_string(decide_count) + ": " +
                                    joined(cover(decided, n_), 8) + "\n";
    // One more pass over the image for each later line. The counts add up: of 8 matched addresses
    // with 5 decided, two later lines may take 2 and 1.
    for (std::int64_t other : later) {
      std::vector<bool> taken(size);
      std::int64_t count = 0;
      for (std::uint32_t a = 0; a < size; ++a) {
        if (matched[a] && decider(a) == other) {
          taken[a] = true;
          ++count;
        }
      }
      text += "  line " + std::to_string(file_line_of(other)) + " takes " + std::to_string(count) + ": " +
              joined(cover(taken, n_), 8) + "\n";
    }
    return text;
  }

  // Names deciding lines by number alone, so it needs no call to lines_again and has no failure to
  // return.
  std::string listing() const {
    std::string text;
    for (std::uint32_t a = 0; a <= static_cast<std::uint32_t>(table_.image->last_address); ++a) {
      const std::uint8_t value = table_.image->values[a];
      const std::int64_t by = decider(a);
      text += hex(a, address_digits_) + " " + bits_text(a, n_) + " " + hex(value, 2) + " " +
              bits_text(value, 8) + " " +
              (by == kDefaultDecider ? std::string("default") : "line " + std::to_string(file_line_of(by))) +
              "\n";
    }
    return text;
  }

 private:
  const LoadedTable& table_;
  const std::vector<Matches>& matches_;
  const Pattern line_;
  const int n_;
  const int address_digits_;
};

}  // namespace

Result<ExitStatus> run_explain(const ExplainOptions& options) {
  // What is needed of the lines is noted as they are read, so that the table's length
  // costs time only.
  std::vector<Matches> matches;
  // Text that is no address is passed over here and refused after the load, when the message can
  // give the table's range. An address typed twice gets two equal entries, of which the first is
  // used.
  for (const std::string& typed : options.addresses)
    if (const std::optional<std::uint32_t> address = parse_address(typed)) {
      matches.emplace_back();
      matches.back().address = *address;
    }
  const std::int64_t wanted_line =
      options.what == ExplainWhat::kLine ? ordinal_of(options.line) : -1;
  Pattern line;
  // batch.first is the ordinal of lines[0]: with first 1000 and count 500, ordinal 1200 is
  // lines[200]. Each typed address is tested against each line, so the time grows with their
  // product.
  const auto watch = [&](const LoadedTable& reading, const LineBatch& batch) {
    const int n = reading.parameters.address_line_count;
    if (wanted_line >= batch.first &&
        wanted_line < batch.first + static_cast<std::int64_t>(batch.count))
      line = packed_pattern(batch.lines[wanted_line - batch.first]);
    for (Matches& m : matches)
      for (std::size_t i = 0; i < batch.count; ++i)
        if (packed_pattern(batch.lines[i]).matches(m.address, n))
          m.add(batch.first + static_cast<std::int64_t>(i));
  };
  const Result<LoadedTable> table = load_for_command(options.table, Keep::kChecks,
                                                     "nothing to explain", 20, Language::kTaken, watch);
  if (!table.ok()) return table.failure();
  // Returns before the checks below, so addresses and line numbers for such a table are left to
  // explain_language.
  if (table->language) {
    const Result<std::string> explained = explain_language(*table, options);
    if (!explained.ok()) return explained.failure();
    if (const Done written = put(Stream::kOut, *explained); !written.ok()) return written.failure();
    return ExitStatus::kSuccess;
  }
  // Built only after the load, because line is copied here and watch must have set it by then.
  const Explainer explainer(*table, matches, line);
  const std::uint32_t last = static_cast<std::uint32_t>(table->image->last_address);
  std::string text;
  switch (options.what) {
    case ExplainWhat::kListing:
      text = explainer.listing();
      break;
    case ExplainWhat::kLine: {
      // When this check refuses a line, the pattern above is still the default one, as watch met
      // no such ordinal.
      if (options.line < kFirstStateLine || ordinal_of(options.line) >= table->state_lines)
        return trouble("line " + std::to_string(options.line) +
                       " is not a state table line of " + shown_name(options.table) +
                       " (lines " + std::to_string(kFirstStateLine) + " to " +
                       std::to_string(file_line_of(table->state_lines - 1)) + ")");
      Result<std::string> explained = explainer.line(ordinal_of(options.line));
      if (!explained.ok())
        return trouble(shown_name(options.table) + ": " + explained.failure().message);
      text = std::move(*explained);
      break;
    }
    case ExplainWhat::kAddresses: {
      std::vector<std::uint32_t> addresses;
      // All addresses are checked before the first is explained, so one bad address refuses the
      // whole request.
      for (const std::string& typed : options.addresses) {
        const std::optional<std::uint32_t> address = parse_address(typed);
        if (!address || *address > last)
          return trouble("'" + escaped(typed) + "' is not an address of " + shown_name(options.table) +
                         " (0 to " + std::to_string(last) + "; decimal, 0x hex or 0b binary)");
        addresses.push_back(*address);
      }
      for (std::size_t i = 0; i < addresses.size(); ++i) {
        Result<std::string> explained = explainer.address(addresses[i]);
        if (!explained.ok())
          return trouble(shown_name(options.table) + ": " + explained.failure().message);
        text += (i > 0 ? "\n" : "") + *explained;
      }
      break;
    }
  }
  if (const Done written = put(Stream::kOut, text); !written.ok()) return written.failure();
  return ExitStatus::kSuccess;
}

Run setup_explain(CLI::App& command) {
  struct Typed {
    ExplainOptions options;
    std::string line;
    bool listing = false;
  };
  // CLI11 writes into these members while parsing, after this function has returned; the callback
  // and the returned run share ownership to keep them alive.
  auto typed = std::make_shared<Typed>();
  command.add_option("TABLE", typed->options.table, "The state table file ('-': standard input)")
      ->required()
      ->check(file_name());
  command.add_option("ADDRESS", typed->options.addresses,
                     "Addresses to explain: decimal, 0x hex or 0b binary");
  CLI::Option* line =
      command
          .add_option("--line", typed->line,
                      "Show the addresses the line decides and who takes the rest")
          ->check(given());
  CLI::Option* listing = command.add_flag(
      "--listing", typed->listing, "Every address with its value and the line that decides it");
  line->excludes(listing);
  command.callback([typed, line] {
    ExplainOptions& options = typed->options;
    // The exclusion above covers --line with --listing; this count also refuses addresses beside
    // either of them, and a command with none of the three.
    const int modes = (options.addresses.empty() ? 0 : 1) + (line->count() > 0 ? 1 : 0) +
                      (typed->listing ? 1 : 0);
    if (modes != 1)
      throw CLI::ValidationError("explain", "give addresses, --line L or --listing (one of them)");
    if (line->count() > 0) {
      const std::optional<std::int64_t> number = parse_line_number(typed->line);
      if (!number)
        throw CLI::ValidationError("--line", "'" + escaped(typed->line) + "' is not a line number");
      options.line = *number;
    }
    // Exactly one mode is set here, so the order of these tests does not matter.
    options.what = typed->listing      ? ExplainWhat::kListing
                   : line->count() > 0 ? ExplainWhat::kLine
                                       : ExplainWhat::kAddresses;
  });
  return [typed] { return run_explain(typed->options); };
}

}  // namespace stf
