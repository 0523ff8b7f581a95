#include "stf/table_checks.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "stf/address_set.h"
#include "stf/lines_again.h"

namespace stf {
namespace {

// Every address the pattern matches: the masks turned round once, then the subsets of
// the free address bits.
template <typename Visit>
void for_each_address(Pattern pattern, int n, Visit visit) {
  const std::uint32_t all = (std::uint32_t{1} << n) - 1;
  const std::uint32_t free = reverse_bits(all & ~pattern.care, n);
  const std::uint32_t ones = reverse_bits(pattern.ones, n);
  for (std::uint32_t s = free;; s = (s - 1) & free) {
    visit(ones | s);
    if (s == 0) break;
  }
}

// "line 17", "lines 17 and 19", "lines 5, 6, 7 and 4 more": file lines of ordinals.
std::string lines_named(const std::vector<std::int64_t>& ordinals) {
  std::vector<std::string> names;
  for (std::int64_t ordinal : ordinals) names.push_back(std::to_string(file_line_of(ordinal)));
  return (ordinals.size() == 1 ? "line " : "lines ") + joined(names, 3);
}

// The warnings about a line, in the order of their enumeration: that of one line's
// findings as they are told.
constexpr std::array<Warning, 4> kLineWarnings = {Warning::kShadowed, Warning::kTrailingDigits,
                                                  Warning::kDuplicate, Warning::kRedundant};
static_assert(kLineWarnings[0] < kLineWarnings[1] && kLineWarnings[1] < kLineWarnings[2] &&
              kLineWarnings[2] < kLineWarnings[3]);

// A warning about a state table line, found before its text is read.
struct Finding {
  std::int64_t ordinal;
  Warning kind;
};

class Checker {
 public:
  Checker(const LoadedTable& table, const WarningOptions& options, Report& report)
      : table_(table),
        options_(options),
        report_(report),
        n_(table.parameters.address_line_count) {}

  Done run() {
    for (int t = 0; t < 2; ++t) {
      if (table_.titles[t].size() > kTitleColumns && on(Warning::kTitle))
        warn(Warning::kTitle, t + 1, static_cast<int>(kTitleColumns) + 1,
             std::string(t == 0 ? "the first" : "the second") +
                 " title is longer than the 65 columns that are echoed",
             table_.titles[t]);
    }
    if (on(Warning::kDefault)) warn_default();
    if (on(Warning::kRedundant))
      if (const Done found = find_values_without_deciders(); !found.ok()) return found;
    // The line warnings in line order: the first ones in full, as the lines are read
    // again (one pass, no line kept), the rest counted.
    gather_findings();
    if (const Done emitted = emit_findings(); !emitted.ok()) return emitted;
    count_unshown(report_, severity(), unshown_);
    return {};
  }

 private:
  bool on(Warning warning) const { return options_.on(warning); }

  Severity severity() const {
    return options_.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning;
  }

  void warn(Warning warning, std::int64_t line, int column, std::string message,
            std::string source) {
    if (!would_show(report_, severity())) return count_unshown(report_, severity());
    const bool as_error = options_.are == WarningsAre::kErrors;
    const std::string name(warning_name(warning));
    add(report_, {severity(), line, column, std::move(message), std::move(source), true,
                  as_error ? "error=" + name : name});
  }

  const std::int64_t* deciders() const { return table_.image->deciders.get(); }

  // A bit per line that decides an address.
  void mark_deciding_lines() {
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    decides_.assign((static_cast<std::size_t>(table_.state_lines) + 63) / 64, 0);
    for (std::size_t a = 0; a < size; ++a) {
      const std::int64_t by = deciders()[a];
      if (by != kDefaultDecider)
        decides_[static_cast<std::size_t>(by) >> 6] |= std::uint64_t{1} << (by & 63);
    }
  }

  // The lines that decide some address, in order, and each address's decider's rank
  // among them: only once a shadowed line is to be shown.
  void rank_deciding_lines() {
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    std::vector<std::uint32_t> before(decides_.size());  // deciding lines in earlier words
    deciding_.clear();
    for (std::size_t w = 0; w < decides_.size(); ++w) {
      before[w] = static_cast<std::uint32_t>(deciding_.size());
      for (std::uint64_t bits = decides_[w]; bits != 0; bits &= bits - 1)
        deciding_.push_back(static_cast<std::int64_t>(w * 64) + std::countr_zero(bits));
    }
    rank_.assign(size, 0);
    for (std::size_t a = 0; a < size; ++a) {
      const std::int64_t by = deciders()[a];
      if (by == kDefaultDecider) continue;
      const std::size_t w = static_cast<std::size_t>(by) >> 6;
      const std::uint64_t lower = decides_[w] & ((std::uint64_t{1} << (by & 63)) - 1);
      rank_[a] =
          static_cast<std::uint16_t>(before[w] + static_cast<std::uint32_t>(count_bits(lower)));
    }
    ranked_ = true;
  }

  void warn_default() {
    const std::size_t size = static_cast<std::size_t>(table_.image->last_address) + 1;
    const std::int64_t count = std::count(deciders(), deciders() + size, kDefaultDecider);
    if (count == 0) return;
    std::vector<bool> marked(size);
    for (std::size_t a = 0; a < size; ++a) marked[a] = deciders()[a] == kDefaultDecider;
    warn(Warning::kDefault, kParameterLine, kDefaultColumn,
         std::to_string(count) + (count == 1 ? " address holds" : " addresses hold") +
             " the default " + bits_text(table_.parameters.default_value, 8) + ": " +
             joined(cover(marked, n_), 8),
         table_.parameter_line);
  }

  // Per address, the value it would hold without the line that decides it: that of the
  // line beneath it, read again, or the default.
  Done find_values_without_deciders() {
    const std::vector<std::uint32_t>& beneath = table_.facts.beneath;
    std::vector<std::int64_t> wanted;
    for (std::uint32_t line : beneath)
      if (line != 0) wanted.push_back(line - 1);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const Result<KeptLines> kept = lines_again(table_, wanted);
    if (!kept.ok()) return kept.failure();
    without_.assign(beneath.size(), table_.parameters.default_value);
    for (std::size_t a = 0; a < beneath.size(); ++a)
      if (beneath[a] != 0) without_[a] = kept->at(beneath[a] - 1).value;
    return {};
  }

  // What the line warnings are found from, each in line order, and the count of all of
  // them: the findings themselves are walked (next_finding), never listed, so that a limit
  // of millions costs no memory per warning.
  void gather_findings() {
    room_ = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(report_.warning_limit) -
               (severity() == Severity::kWarning ? report_.warnings : report_.errors));
    std::int64_t total = 0;
    if (on(Warning::kShadowed)) {
      // Lines that decide no address: every line but the deciders.
      mark_deciding_lines();
      std::int64_t deciding = 0;
      for (std::uint64_t word : decides_) deciding += count_bits(word);
      total += table_.state_lines - deciding;
    }
    if (on(Warning::kDuplicate)) {
      total += table_.facts.duplicate_count;
      duplicates_ = table_.facts.duplicates;
      std::sort(duplicates_.begin(), duplicates_.end());
    }
    if (on(Warning::kTrailingDigits)) {
      total += table_.facts.trailing_digit_count;
      trailing_ = table_.facts.trailing_digits;
      std::sort(trailing_.begin(), trailing_.end());
    }
    if (on(Warning::kRedundant)) {
      const std::vector<std::uint8_t>& without = without_;
      std::vector<bool> changes(static_cast<std::size_t>(table_.state_lines), false);
      redundant_.assign(changes.size(), false);
      for (std::int32_t a = 0; a <= table_.image->last_address; ++a) {
        const std::int64_t by = deciders()[a];
        if (by == kDefaultDecider) continue;
        redundant_[static_cast<std::size_t>(by)] = true;
        // The deciding line's value is the one the address holds.
        if (without[a] != table_.image->values[static_cast<std::size_t>(a)])
          changes[static_cast<std::size_t>(by)] = true;
      }
      for (std::size_t k = 0; k < changes.size(); ++k) {
        redundant_[k] = redundant_[k] && !changes[k];
        total += redundant_[k] ? 1 : 0;
      }
    }
    total_ = total;
  }

  // Where the walk of findings is: the next line to look at, and the kinds of it done.
  struct Walk {
    std::int64_t line = 0;
    int kind = 0;
    std::size_t duplicate = 0, trailing = 0;
  };

  // The next finding in line order (kinds of one line in their order), or false at the end.
  bool next_finding(Walk& at, Finding& found) const {
    for (; at.line < table_.state_lines; at.line = next_line(at), at.kind = 0) {
      for (; at.kind < static_cast<int>(kLineWarnings.size()); ++at.kind) {
        const Warning kind = kLineWarnings[static_cast<std::size_t>(at.kind)];
        if (!holds(kind, at)) continue;
        found = {at.line, kind};
        ++at.kind;
        return true;
      }
    }
    return false;
  }

  // Whether line at.line has a finding of `kind` (the lists' places moved up to it).
  bool holds(Warning kind, Walk& at) const {
    const std::size_t k = static_cast<std::size_t>(at.line);
    switch (kind) {
      case Warning::kShadowed:
        return on(kind) && (decides_[k >> 6] >> (k & 63) & 1) == 0;
      case Warning::kDuplicate:
        while (at.duplicate < duplicates_.size() && duplicates_[at.duplicate] < at.line)
          ++at.duplicate;
        return at.duplicate < duplicates_.size() && duplicates_[at.duplicate] == at.line;
      case Warning::kTrailingDigits:
        while (at.trailing < trailing_.size() && trailing_[at.trailing] < at.line) ++at.trailing;
        return at.trailing < trailing_.size() && trailing_[at.trailing] == at.line;
      case Warning::kRedundant:
        return !redundant_.empty() && redundant_[k];
      default:
        return false;
    }
  }

  // The line after at.line that may have a finding: a word of deciding lines skipped at
  // once where only shadowed lines are looked for.
  std::int64_t next_line(const Walk& at) const {
    std::int64_t next = at.line + 1;
    if (!duplicates_.empty() || !trailing_.empty() || !redundant_.empty() || !on(Warning::kShadowed))
      return next;
    std::size_t w = static_cast<std::size_t>(next) >> 6;
    if (w >= decides_.size()) return next;
    std::uint64_t open = ~decides_[w] & (~std::uint64_t{0} << (next & 63));
    while (open == 0 && ++w < decides_.size()) open = ~decides_[w];
    if (w >= decides_.size()) return table_.state_lines;
    return std::min<std::int64_t>(static_cast<std::int64_t>(w * 64) + std::countr_zero(open),
                                  table_.state_lines);
  }

  // The findings shown, each as its line is read again, with for a repeated pattern the
  // latest earlier line that has it.
  Done emit_findings() {
    // The last line with a finding shown: the reading again stops there.
    Walk walk;
    Finding found{};
    std::int64_t shown = 0, last = -1;
    while (shown < room_ && next_finding(walk, found)) {
      ++shown;
      last = found.ordinal;
    }
    unshown_ = total_ - shown;
    if (last < 0) return {};
    std::unordered_map<std::uint32_t, std::pair<std::int64_t, std::uint8_t>> latest;
    // By pattern code: the same code is the same conditions.
    for (const Pattern& pattern : table_.facts.duplicate_patterns)
      latest.emplace(pattern.code(n_), std::pair{-1, 0});
    walk = Walk{};
    bool more = next_finding(walk, found);
    std::int64_t told = 0;
    std::int64_t seen = -1;
    read_lines_again(table_, last, [&](const LineAgain& line) {
      seen = line.ordinal;
      const auto before = latest.find(line.pattern.code(n_));
      const std::pair<std::int64_t, std::uint8_t> earlier =
          before == latest.end() ? std::pair<std::int64_t, std::uint8_t>{-1, 0} : before->second;
      for (; more && told < shown && found.ordinal == line.ordinal;
           more = next_finding(walk, found), ++told)
        emit(found, line, earlier);
      if (before != latest.end()) before->second = {line.ordinal, line.value};
    });
    if (seen < last)
      return trouble("the table could not be read again (has it changed?)");
    return {};
  }

  void emit(const Finding& f, const LineAgain& kept,
            std::pair<std::int64_t, std::uint8_t> earlier_line) {
    const std::int64_t line = file_line_of(f.ordinal);
    // Lines named per pattern, kept for the patterns met again, within bounds.
    if (shadowing_.size() > (std::size_t{1} << 16)) shadowing_.clear();
    switch (f.kind) {
      case Warning::kShadowed: {
        // The same conditions are named by the same lines: work them out once.
        const auto known = shadowing_.find(kept.pattern.code(n_));
        if (known != shadowing_.end())
          return warn(f.kind, line, 1,
                      "line " + std::to_string(line) +
                          " never takes effect: every address it matches is set by " +
                          known->second,
                      std::string(kept.text));
        if (!ranked_) rank_deciding_lines();
        // The deciders of its addresses, marked by their rank among all deciding lines.
        std::vector<std::uint64_t> marks((deciding_.size() + 63) / 64, 0);
        for_each_address(kept.pattern, n_, [&](std::uint32_t a) {
          const std::uint32_t rank = rank_[a];
          marks[rank >> 6] |= std::uint64_t{1} << (rank & 63);
        });
        std::vector<std::int64_t> by;
        for (std::size_t w = 0; w < marks.size(); ++w)
          for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            by.push_back(deciding_[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
        const std::string& names = shadowing_[kept.pattern.code(n_)] = lines_named(by);
        return warn(f.kind, line, 1,
                    "line " + std::to_string(line) +
                        " never takes effect: every address it matches is set by " + names,
                    std::string(kept.text));
      }
      case Warning::kDuplicate: {
        const auto [earlier, was] = earlier_line;
        const std::uint8_t is = kept.value;
        return warn(f.kind, line, 1,
                    "the same conditions as line " + std::to_string(file_line_of(earlier)) +
                        (was == is ? ", with the same value"
                                   : ", with another value (" + bits_text(was, 8) + " there, " +
                                         bits_text(is, 8) + " here)"),
                    std::string(kept.text));
      }
      case Warning::kTrailingDigits:
        return warn(f.kind, line, n_ + 10,
                    "the value is followed by more binary digits; only columns " +
                        std::to_string(n_ + 2) + "-" + std::to_string(n_ + 9) + " are read",
                    std::string(kept.text));
      case Warning::kRedundant:
        return warn(f.kind, line, 1,
                    "line " + std::to_string(line) +
                        " changes no address: every address it decides holds " +
                        bits_text(kept.value, 8) + " without it too",
                    std::string(kept.text));
      default:
        return;
    }
  }

  const LoadedTable& table_;
  const WarningOptions& options_;
  Report& report_;
  const int n_;
  std::vector<std::uint8_t> without_;  // per address, its value without its decider
  std::int64_t unshown_ = 0;                                  // line warnings past the limit
  std::unordered_map<std::uint32_t, std::string> shadowing_;  // pattern code -> lines named
  std::vector<std::uint64_t> decides_;                        // a bit per deciding line
  bool ranked_ = false;                                       // deciding_ and rank_ made
  std::vector<std::int64_t> deciding_;                        // lines that decide an address
  std::vector<std::uint16_t> rank_;                           // per address, its decider's rank
  std::int64_t room_ = 0, total_ = 0;   // line warnings that may be shown; found in all
  std::vector<std::int64_t> duplicates_, trailing_;  // lines of each, in order
  std::vector<bool> redundant_;                      // per line: it changes no address
};

}  // namespace

Keep keep_for(const WarningOptions& options) {
  return options.on(Warning::kRedundant) ? Keep::kEveryLine : Keep::kChecks;
}

Done check_table(const LoadedTable& table, const WarningOptions& options, Report& report) {
  return Checker(table, options, report).run();
}

}  // namespace stf
