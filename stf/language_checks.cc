#include "stf/language_checks.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "stf/address_set.h"
#include "stf/field_text.h"
#include "stf/language_loader.h"
#include "stf/row_addresses.h"
#include "table/image_table.h"

namespace stf {
namespace {

// Whether a row is `*` alone: it names no address in particular.
bool every_address(const LanguageTable& language, const Row& row) {
  return row.conditions.guard < 0 && row.conditions.count == 1 &&
         language.all_of(row.conditions).front().kind == Condition::Kind::kAll;
}

class LanguageChecker {
 public:
  LanguageChecker(const LoadedTable& table, const WarningOptions& options, Report& report)
      : language_(*table.language),
        options_(options),
        report_(report),
        deciders_(table.words->deciders.data()),
        size_(table.words->deciders.size()),
        n_(table.parameters.address_line_count),
        severity_(options.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning),
        addresses_(language_) {}

  void run() {
    decides_.assign(language_.rows.size(), false);
    for (std::size_t a = 0; a < size_; ++a)
      if (deciders_[a] != kDefaultDecider) decides_[static_cast<std::size_t>(deciders_[a])] = true;
    const bool unused_on = options_.on(Warning::kUnusedDecided) && !language_.unused.empty();
    if (options_.on(Warning::kDefault) || unused_on) mark_declared_unused();
    if (options_.on(Warning::kDefault)) check_default();
    if (unused_on) find_unused_decided();
    for (std::size_t r = 0; r < language_.rows.size(); ++r) {
      const std::vector<Cube>& cubes = addresses_.cubes(language_.rows[r].conditions);
      const bool told_unused = unused_on && would_count_[r] > 0;
      if (options_.on(Warning::kShadowed)) check_shadowed(r, cubes, told_unused);
      if (told_unused) tell_unused_decided(r);
      if (options_.on(Warning::kDuplicate)) check_duplicate(r, cubes);
    }
  }

 private:
  struct PrintHash {
    std::size_t operator()(const AddressesPrint& print) const {
      return static_cast<std::size_t>(print.first ^ (print.second << 1) ^ print.count);
    }
  };

  const LanguageTable& language_;
  const WarningOptions& options_;
  Report& report_;
  const std::int32_t* deciders_;
  const std::size_t size_;
  const int n_;
  const Severity severity_;
  RowAddresses addresses_;
  std::vector<bool> decides_;  // per row: whether it decides an address
  std::vector<bool> unused_;   // per address: whether `unused` names it
  // Per address, the row that would decide it were nothing declared unused (kept only
  // where `unused` names it), and per row how many such addresses it would decide.
  AddressArray<std::int32_t> would_;
  std::vector<std::int64_t> would_count_;
  std::unordered_map<AddressesPrint, std::size_t, PrintHash> first_with_;  // of each set

  std::string where(std::int64_t row) const { return row_place(language_, row); }

  // Whether the next warning is shown; one past those shown is counted here, so that its
  // text (a cover of its addresses, which at 20 lines is long work) is never made.
  bool shown() {
    if (would_show(report_, severity_)) return true;
    count_unshown(report_, severity_);
    return false;
  }

  void warn(Warning warning, const Place& place, std::string message) {
    if (!would_show(report_, severity_)) return count_unshown(report_, severity_);
    Diagnostic diagnostic =
        language_diagnostic(language_, severity_, place, std::move(message), report_.file);
    diagnostic.name = std::string(options_.are == WarningsAre::kErrors ? "error=" : "") +
                      std::string(warning_name(warning));
    add(report_, std::move(diagnostic));
  }

  // The addresses `unused` names: its patterns through the image method, one pass
  // however many lines of `unused` there are.
  void mark_declared_unused() {
    std::vector<std::int64_t> starts;
    const AddressArray<std::int32_t> last = last_patterns(addresses_, language_.unused, n_, starts);
    unused_.assign(size_, false);
    for (std::size_t a = 0; a < size_; ++a) unused_[a] = last[a] >= 0;
  }

  // Addresses that fall to the default without being declared unused.
  void check_default() {
    std::vector<bool> left(size_, false);
    for (std::size_t a = 0; a < size_; ++a)
      left[a] = deciders_[a] == kDefaultDecider && !unused_[a];
    const std::int64_t count = std::count(left.begin(), left.end(), true);
    if (count == 0) return;
    const Place place =
        language_.default_word.empty() ? Place{0, 1, 1} : language_.default_word.front().place;
    warn(Warning::kDefault, place,
         std::to_string(count) + (count == 1 ? " address holds" : " addresses hold") +
             " the default word and no 'unused' names " + (count == 1 ? "it" : "them") + ": " +
             patterns_text(language_, cover(left, n_), 8));
  }

  // The addresses declared unused that each row would decide but for `unused`: the rows
  // alone through the image method. A row of `*` alone is left out, as it names no
  // address in particular.
  void find_unused_decided() {
    std::vector<Conditions> rows;
    rows.reserve(language_.rows.size());
    for (const Row& row : language_.rows) rows.push_back(row.conditions);
    std::vector<std::int64_t> starts;
    would_ = last_patterns(addresses_, rows, n_, starts);
    would_count_.assign(language_.rows.size(), 0);
    for (std::size_t a = 0; a < size_; ++a) {
      std::int32_t& would = would_[a];
      if (!unused_[a] || would < 0) {
        would = kDefaultDecider;
        continue;
      }
      would = static_cast<std::int32_t>(std::upper_bound(starts.begin(), starts.end(), would) -
                                        starts.begin() - 1);
      if (every_address(language_, language_.rows[static_cast<std::size_t>(would)])) {
        would = kDefaultDecider;
        continue;
      }
      ++would_count_[static_cast<std::size_t>(would)];
    }
  }

  void tell_unused_decided(std::size_t r) {
    if (!shown()) return;
    std::vector<bool> marked(size_, false);
    std::vector<std::uint32_t> listed;
    for (std::uint32_t a = 0; a < size_; ++a)
      if (would_[a] == static_cast<std::int32_t>(r)) {
        marked[a] = true;
        listed.push_back(a);
      }
    const std::int64_t count = would_count_[r];
    warn(
        Warning::kUnusedDecided, language_.rows[r].place,
        where(static_cast<std::int64_t>(r)) + " would decide " + std::to_string(count) +
            (count == 1 ? " address declared unused, which holds"
                        : " addresses declared unused, which hold") +
            " the default word instead: " + patterns_text(language_, cover(marked, listed, n_), 8));
  }

  // A row that decides no address: the rows that take its addresses, named. One that only
  // `unused` overrides is told as unused-decided when that is.
  void check_shadowed(std::size_t r, const std::vector<Cube>& cubes, bool told_unused) {
    if (decides_[r]) return;
    // Past the warnings shown a row is only counted: naming its takers costs a pass over
    // its addresses, which a long table of shadowed rows at 20 lines cannot afford.
    if (!told_unused && !shown()) return;
    // Each taker once, as its addresses are passed (the default as row -1).
    std::vector<std::int64_t> by;
    std::vector<bool> taking(language_.rows.size() + 1, false);
    addresses_.each_address(cubes, [&](std::uint32_t a) {
      const std::size_t taker = static_cast<std::size_t>(deciders_[a] + 1);
      if (taking[taker]) return;
      taking[taker] = true;
      by.push_back(deciders_[a]);
    });
    std::sort(by.begin(), by.end());
    if (told_unused && by.size() == 1 && by.front() == kDefaultDecider) return;
    std::string takers;
    for (std::size_t i = 0; i < by.size() && i < 3; ++i)
      takers += (i == 0               ? ""
                 : i + 1 == by.size() ? " and "
                                      : ", ") +
                (by[i] == kDefaultDecider ? std::string("unused") : where(by[i]));
    if (by.size() > 3) takers += " and " + std::to_string(by.size() - 3) + " more";
    const std::string row_name = where(static_cast<std::int64_t>(r));
    warn(Warning::kShadowed, language_.rows[r].place,
         by.empty()
             ? row_name + " never takes effect: it matches no address"
             : row_name + " never takes effect: every address it matches is decided by " + takers);
  }

  // A row that matches the very addresses an earlier row matches (a row that matches
  // none is shadowed). Each set of addresses is known by its fingerprint, and the first
  // row with it kept; a warning shown compares the two rows' addresses themselves.
  void check_duplicate(std::size_t r, const std::vector<Cube>& cubes) {
    const AddressesPrint print = addresses_.print(cubes);
    if (print.count == 0) return;
    const auto [earlier, first] = first_with_.try_emplace(print, r);
    if (first) return;
    if (!shown()) return;
    const std::size_t other = earlier->second;
    std::vector<std::string> patterns;
    if (print.count * 32 < size_) {
      // Few addresses, listed, so that the work follows their number, not the memory's size.
      const std::vector<std::uint32_t> these = addresses_.sorted(cubes);
      if (addresses_.sorted(addresses_.cubes(language_.rows[other].conditions)) != these) return;
      std::vector<bool> matched(size_, false);
      for (const std::uint32_t a : these) matched[a] = true;
      patterns = cover(matched, these, n_);
    } else {
      const std::vector<bool> matched = addresses_.marks(cubes);
      if (addresses_.marks(addresses_.cubes(language_.rows[other].conditions)) != matched) return;
      patterns = cover(matched, n_);
    }
    const std::int64_t count = static_cast<std::int64_t>(print.count);
    warn(Warning::kDuplicate, language_.rows[r].place,
         "the same conditions as " + where(static_cast<std::int64_t>(other)) + ": both match " +
             patterns_text(language_, patterns, 8) + " (" + std::to_string(count) +
             (count == 1 ? " address)" : " addresses)"));
  }
};

}  // namespace

void check_language(const LoadedTable& table, const WarningOptions& options, Report& report) {
  LanguageChecker(table, options, report).run();
}

}  // namespace stf
