#include "stf/language_checks.h"

#include <algorithm>
#include <vector>

#include "stf/address_set.h"
#include "stf/language_loader.h"
#include "table/language_image.h"

namespace stf {

void check_language(const LoadedTable& table, const WarningOptions& options, Report& report) {
  LanguageTable language = *table.language;  // working rows out again may note problems
  const std::vector<std::int32_t>& deciders = table.words->deciders;
  const std::size_t size = deciders.size();
  const int n = table.parameters.address_line_count;
  const Severity severity =
      options.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning;
  const auto warn = [&](Warning warning, const Place& place, std::string message) {
    if (!would_show(report, severity)) return count_unshown(report, severity);
    Diagnostic diagnostic =
        language_diagnostic(language, severity, place, std::move(message), report.file);
    diagnostic.name = std::string(options.are == WarningsAre::kErrors ? "error=" : "") +
                      std::string(warning_name(warning));
    add(report, std::move(diagnostic));
  };
  const auto where = [&](std::int64_t row) { return row_place(language, row); };
  if (options.on(Warning::kDefault)) {
    // Addresses that fall to the default without being declared unused.
    std::vector<bool> left(size, false);
    for (std::size_t a = 0; a < size; ++a) left[a] = deciders[a] == kDefaultDecider;
    for (const Conditions& conditions : language.unused) {
      const std::vector<bool> unused = addresses_where(language, conditions);
      for (std::size_t a = 0; a < size; ++a) left[a] = left[a] && !unused[a];
    }
    const std::int64_t count = std::count(left.begin(), left.end(), true);
    if (count > 0) {
      const Place place =
          language.default_word.empty() ? Place{0, 1, 1} : language.default_word.front().place;
      warn(Warning::kDefault, place,
           std::to_string(count) + (count == 1 ? " address holds" : " addresses hold") +
               " the default word and no 'unused' names " + (count == 1 ? "it" : "them") + ": " +
               joined(cover(left, n), 8));
    }
  }
  if (options.on(Warning::kShadowed)) {
    std::vector<bool> decides(language.rows.size(), false);
    for (std::size_t a = 0; a < size; ++a)
      if (deciders[a] != kDefaultDecider) decides[static_cast<std::size_t>(deciders[a])] = true;
    for (std::size_t r = 0; r < language.rows.size(); ++r) {
      if (decides[r]) continue;
      if (!would_show(report, severity)) {
        count_unshown(report, severity);
        continue;
      }
      const std::vector<bool> matched = addresses_where(language, language.rows[r].conditions);
      std::vector<std::int64_t> by;
      for (std::size_t a = 0; a < size; ++a)
        if (matched[a]) by.push_back(deciders[a]);
      std::sort(by.begin(), by.end());
      by.erase(std::unique(by.begin(), by.end()), by.end());
      std::string takers;
      for (std::size_t i = 0; i < by.size() && i < 3; ++i)
        takers += (i == 0               ? ""
                   : i + 1 == by.size() ? " and "
                                        : ", ") +
                  (by[i] == kDefaultDecider ? std::string("unused") : where(by[i]));
      if (by.size() > 3) takers += " and " + std::to_string(by.size() - 3) + " more";
      const std::string row_name = where(static_cast<std::int64_t>(r));
      warn(Warning::kShadowed, language.rows[r].place,
           by.empty() ? row_name + " never takes effect: it matches no address"
                      : row_name + " never takes effect: every address it matches is decided by " +
                            takers);
    }
  }
}

}  // namespace stf
