/*
 * Collects the wanted lines in a map keyed by ordinal while one reading pass hands every line to
 * the caller's function.
 */
#include "stf/lines_again.h"

namespace stf {

Result<KeptLines> lines_again(const LoadedTable& table, const std::vector<std::int64_t>& wanted,
                              const std::function<void(const LineAgain&)>& each) {
  KeptLines kept;
  if (wanted.empty()) return kept;
  // Empty entries made up front merge repeats and put the last ordinal wanted at the map's end.
  for (std::int64_t ordinal : wanted) kept[ordinal];
  const std::int64_t last = kept.rbegin()->first;
  std::int64_t seen = -1;
  read_lines_again(table, last, [&](const LineAgain& line) {
    seen = line.ordinal;
    if (each) each(line);
    if (const auto at = kept.find(line.ordinal); at != kept.end())
      at->second = {line.pattern, line.value, std::string(line.text)};
  });
  if (seen != last) return trouble("the table could not be read again (has it changed?)");
  return kept;
}

}  // namespace stf
