#include "stf/language_checks.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stf/address_set.h"
#include "stf/field_text.h"
#include "stf/language_loader.h"
#include "table/language_image.h"

namespace stf {
namespace {

// Whether a row is `*` alone: it names no address in particular.
bool every_address(const LanguageTable& language, const Row& row) {
  return row.conditions.guard < 0 && row.conditions.count == 1 &&
         language.all_of(row.conditions).front().kind == Condition::Kind::kAll;
}

// Per address, the row that would decide it were nothing declared `unused`: the same
// table through the one image method, without `unused`, and without assignments, which
// need not be worked out for this (nor may they, where `unused` keeps them from it).
std::vector<std::int64_t> deciders_without_unused(const LanguageTable& language, std::size_t size) {
  LanguageTable bare = language;
  bare.unused.clear();
  bare.default_word.clear();
  for (Row& row : bare.rows) row.assignment_count = 0;
  WordImage image;
  std::vector<std::int64_t> deciders(size, kDefaultDecider);
  if (!make_language_image(bare, image)) return deciders;
  deciders.assign(image.deciders.begin(), image.deciders.end());
  return deciders;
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
        severity_(options.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning) {}

  void run() {
    decides_.assign(language_.rows.size(), false);
    for (std::size_t a = 0; a < size_; ++a)
      if (deciders_[a] != kDefaultDecider) decides_[static_cast<std::size_t>(deciders_[a])] = true;
    if (options_.on(Warning::kDefault)) check_default();
    const bool unused_on = options_.on(Warning::kUnusedDecided) && !language_.unused.empty();
    if (unused_on) find_unused_decided();
    for (std::size_t r = 0; r < language_.rows.size(); ++r) {
      const std::vector<bool>* matched = nullptr;
      const auto matches = [&]() -> const std::vector<bool>& {
        if (matched == nullptr) {
          matched_ = addresses_where(language_, language_.rows[r].conditions);
          matched = &matched_;
        }
        return *matched;
      };
      const bool told_unused = unused_on && !would_decide_[r].empty();
      if (options_.on(Warning::kShadowed)) check_shadowed(r, matches, told_unused);
      if (told_unused) tell_unused_decided(r);
      if (options_.on(Warning::kDuplicate)) check_duplicate(r, matches);
    }
  }

 private:
  LanguageTable language_;  // a copy: working rows out again may note problems
  const WarningOptions& options_;
  Report& report_;
  const std::int32_t* deciders_;
  const std::size_t size_;
  const int n_;
  const Severity severity_;
  std::vector<bool> decides_;                    // per row: whether it decides an address
  std::vector<bool> matched_;                    // the row being checked
  std::vector<std::vector<bool>> would_decide_;  // per row, the unused addresses it would
  std::unordered_map<std::size_t, std::vector<std::size_t>> rows_by_hash_;  // of matches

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

  // The addresses outside every `unused` region.
  std::vector<bool> declared_unused() {
    std::vector<bool> unused(size_, false);
    for (const Conditions& conditions : language_.unused) {
      const std::vector<bool> these = addresses_where(language_, conditions);
      for (std::size_t a = 0; a < size_; ++a) unused[a] = unused[a] || these[a];
    }
    return unused;
  }

  // Addresses that fall to the default without being declared unused.
  void check_default() {
    const std::vector<bool> unused = declared_unused();
    std::vector<bool> left(size_, false);
    for (std::size_t a = 0; a < size_; ++a) left[a] = deciders_[a] == kDefaultDecider && !unused[a];
    const std::int64_t count = std::count(left.begin(), left.end(), true);
    if (count == 0) return;
    const Place place =
        language_.default_word.empty() ? Place{0, 1, 1} : language_.default_word.front().place;
    warn(Warning::kDefault, place,
         std::to_string(count) + (count == 1 ? " address holds" : " addresses hold") +
             " the default word and no 'unused' names " + (count == 1 ? "it" : "them") + ": " +
             patterns_text(language_, cover(left, n_), 8));
  }

  // The addresses declared unused that each row would decide but for `unused`; a row of
  // `*` alone is left out, as it names no address in particular.
  void find_unused_decided() {
    would_decide_.assign(language_.rows.size(), {});
    const std::vector<bool> unused = declared_unused();
    const std::vector<std::int64_t> would = deciders_without_unused(language_, size_);
    for (std::size_t a = 0; a < size_; ++a) {
      if (!unused[a] || would[a] == kDefaultDecider) continue;
      const std::size_t r = static_cast<std::size_t>(would[a]);
      if (every_address(language_, language_.rows[r])) continue;
      if (would_decide_[r].empty()) would_decide_[r].assign(size_, false);
      would_decide_[r][a] = true;
    }
  }

  void tell_unused_decided(std::size_t r) {
    if (!shown()) return;
    const std::vector<bool>& marked = would_decide_[r];
    const std::int64_t count = std::count(marked.begin(), marked.end(), true);
    warn(Warning::kUnusedDecided, language_.rows[r].place,
         where(static_cast<std::int64_t>(r)) + " would decide " + std::to_string(count) +
             (count == 1 ? " address declared unused, which holds"
                         : " addresses declared unused, which hold") +
             " the default word instead: " + patterns_text(language_, cover(marked, n_), 8));
  }

  // A row that decides no address: the rows that take its addresses, named. One that only
  // `unused` overrides is told as unused-decided when that is.
  void check_shadowed(std::size_t r, const std::function<const std::vector<bool>&()>& matches,
                      bool told_unused) {
    if (decides_[r]) return;
    // Past the warnings shown a row is only counted: naming its takers costs a pass over
    // every address, which a long table of shadowed rows at 20 lines cannot afford.
    if (!told_unused && !shown()) return;
    const std::vector<bool>& matched = matches();
    std::vector<std::int64_t> by;
    for (std::size_t a = 0; a < size_; ++a)
      if (matched[a]) by.push_back(deciders_[a]);
    std::sort(by.begin(), by.end());
    by.erase(std::unique(by.begin(), by.end()), by.end());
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
  // none is shadowed). The earlier rows' matches are kept as hashes, and worked out
  // again only when one is equal.
  void check_duplicate(std::size_t r, const std::function<const std::vector<bool>&()>& matches) {
    const std::vector<bool>& matched = matches();
    if (std::find(matched.begin(), matched.end(), true) == matched.end()) return;
    std::vector<std::size_t>& same_hash = rows_by_hash_[std::hash<std::vector<bool>>{}(matched)];
    for (std::size_t earlier : same_hash) {
      if (addresses_where(language_, language_.rows[earlier].conditions) != matched) continue;
      if (!shown()) return;
      const std::int64_t count = std::count(matched.begin(), matched.end(), true);
      warn(Warning::kDuplicate, language_.rows[r].place,
           "the same conditions as " + where(static_cast<std::int64_t>(earlier)) + ": both match " +
               patterns_text(language_, cover(matched, n_), 8) + " (" + std::to_string(count) +
               (count == 1 ? " address)" : " addresses)"));
      return;
    }
    same_hash.push_back(r);
  }
};

}  // namespace

void check_language(const LoadedTable& table, const WarningOptions& options, Report& report) {
  LanguageChecker(table, options, report).run();
}

}  // namespace stf
