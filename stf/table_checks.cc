#include "stf/table_checks.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

#include <algorithm>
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
    // The line warnings in line order: the first ones in full, the rest counted.
    const std::vector<Finding> findings = first_findings();
    std::vector<std::int64_t> wanted;
    for (const Finding& f : findings) wanted.push_back(f.ordinal);
    if (const Done read = read_wanted(wanted); !read.ok()) return read;
    for (const Finding& f : findings) emit(f);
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

  // The line warnings that will be shown, in line order, and the count of all others.
  std::vector<Finding> first_findings() {
    const std::size_t room = static_cast<std::size_t>(std::max<std::int64_t>(
        0, static_cast<std::int64_t>(report_.warning_limit) -
               (severity() == Severity::kWarning ? report_.warnings : report_.errors)));
    std::vector<Finding> all;
    std::int64_t total = 0;
    // Lines that decide no address: every line but the deciders.
    if (on(Warning::kShadowed)) {
      mark_deciding_lines();
      std::int64_t deciding = 0;
      for (std::uint64_t word : decides_) deciding += count_bits(word);
      total += table_.state_lines - deciding;
      // The lines not marked, 64 at a time.
      for (std::size_t w = 0; w < decides_.size() && all.size() < room; ++w) {
        const std::int64_t first = static_cast<std::int64_t>(w * 64);
        const int in_word = static_cast<int>(std::min<std::int64_t>(64, table_.state_lines - first));
        std::uint64_t shadowed = ~decides_[w];
        if (in_word < 64) shadowed &= (std::uint64_t{1} << in_word) - 1;
        for (; shadowed != 0 && all.size() < room; shadowed &= shadowed - 1)
          all.push_back({first + std::countr_zero(shadowed), Warning::kShadowed});
      }
    }
    if (on(Warning::kDuplicate)) {
      total += table_.facts.duplicate_count;
      for (std::int64_t k : table_.facts.duplicates) all.push_back({k, Warning::kDuplicate});
    }
    if (on(Warning::kTrailingDigits)) {
      total += table_.facts.trailing_digit_count;
      for (std::int64_t k : table_.facts.trailing_digits)
        all.push_back({k, Warning::kTrailingDigits});
    }
    if (on(Warning::kRedundant)) {
      const std::vector<std::uint8_t>& without = without_;
      std::vector<bool> changes(static_cast<std::size_t>(table_.state_lines), false);
      std::vector<bool> decides(changes.size(), false);
      for (std::int32_t a = 0; a <= table_.image->last_address; ++a) {
        const std::int64_t by = deciders()[a];
        if (by == kDefaultDecider) continue;
        decides[static_cast<std::size_t>(by)] = true;
        // The deciding line's value is the one the address holds.
        if (without[a] != table_.image->values[static_cast<std::size_t>(a)])
          changes[static_cast<std::size_t>(by)] = true;
      }
      std::size_t listed = 0;
      for (std::size_t k = 0; k < changes.size(); ++k) {
        if (!decides[k] || changes[k]) continue;
        ++total;
        if (listed++ < room) all.push_back({static_cast<std::int64_t>(k), Warning::kRedundant});
      }
    }
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
      return a.ordinal != b.ordinal ? a.ordinal < b.ordinal : a.kind < b.kind;
    });
    if (all.size() > room) all.resize(room);
    unshown_ = total - static_cast<std::int64_t>(all.size());
    return all;
  }

  // One read of the lines up to the last one wanted (in line order): their texts,
  // patterns and values, and for each repeated pattern the latest earlier line that has it.
  Done read_wanted(const std::vector<std::int64_t>& wanted) {
    std::unordered_map<std::uint32_t, std::pair<std::int64_t, std::uint8_t>> latest;
    // By pattern code: the same code is the same conditions.
    for (const Pattern& pattern : table_.facts.duplicate_patterns)
      latest.emplace(pattern.code(n_), std::pair{-1, 0});
    Result<KeptLines> kept = lines_again(table_, wanted, [&](const LineAgain& line) {
      const auto before = latest.find(line.pattern.code(n_));
      if (before == latest.end()) return;
      if (std::binary_search(wanted.begin(), wanted.end(), line.ordinal))
        earlier_[line.ordinal] = before->second;
      before->second = {line.ordinal, line.value};
    });
    if (!kept.ok()) return kept.failure();
    kept_ = std::move(*kept);
    return {};
  }

  void emit(const Finding& f) {
    const KeptLine& kept = kept_.at(f.ordinal);
    const std::int64_t line = file_line_of(f.ordinal);
    switch (f.kind) {
      case Warning::kShadowed: {
        // The same conditions are named by the same lines: work them out once.
        const auto known = shadowing_.find(kept.pattern.code(n_));
        if (known != shadowing_.end())
          return warn(f.kind, line, 1,
                      "line " + std::to_string(line) +
                          " never takes effect: every address it matches is set by " +
                          known->second,
                      kept.text);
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
                    kept.text);
      }
      case Warning::kDuplicate: {
        const auto [earlier, was] = earlier_.at(f.ordinal);
        const std::uint8_t is = kept.value;
        return warn(f.kind, line, 1,
                    "the same conditions as line " + std::to_string(file_line_of(earlier)) +
                        (was == is ? ", with the same value"
                                   : ", with another value (" + bits_text(was, 8) + " there, " +
                                         bits_text(is, 8) + " here)"),
                    kept.text);
      }
      case Warning::kTrailingDigits:
        return warn(f.kind, line, n_ + 10,
                    "the value is followed by more binary digits; only columns " +
                        std::to_string(n_ + 2) + "-" + std::to_string(n_ + 9) + " are read",
                    kept.text);
      case Warning::kRedundant:
        return warn(f.kind, line, 1,
                    "line " + std::to_string(line) +
                        " changes no address: every address it decides holds " +
                        bits_text(kept.value, 8) + " without it too",
                    kept.text);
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
  KeptLines kept_;                                            // the lines shown, read again
  // Per repeated line shown, the latest earlier line alike and its value.
  std::unordered_map<std::int64_t, std::pair<std::int64_t, std::uint8_t>> earlier_;
};

}  // namespace

Keep keep_for(const WarningOptions& options) {
  return options.on(Warning::kRedundant) ? Keep::kEveryLine : Keep::kChecks;
}

Done check_table(const LoadedTable& table, const WarningOptions& options, Report& report) {
  return Checker(table, options, report).run();
}

}  // namespace stf
