#include "table/reported_places.h"

namespace stf {

bool ReportedPlaces::first(const LanguageTable& table, Place place) {
  const auto source = static_cast<std::size_t>(place.source);
  if (source < table.sources.size() && place.line >= 1 && place.column >= 0) {
    const Source& file = table.sources[source];
    const auto line = static_cast<std::size_t>(place.line);
    // Line L's columns 0 to its length + 1 take the bits from its start + L - 1 on: each
    // line's run ends where the next one's begins.
    if (line <= file.starts.size()) {
      const std::size_t end = line < file.starts.size() ? file.starts[line] : file.text.size() + 1;
      const std::size_t from = file.starts[line - 1] + line - 1;
      const std::size_t bit = from + static_cast<std::size_t>(place.column);
      if (bit <= end + line - 1) {
        if (bits_.size() < table.sources.size()) bits_.resize(table.sources.size());
        std::vector<bool>& bits = bits_[source];
        if (bits.empty()) bits.resize(file.text.size() + file.starts.size() + 2, false);
        if (bits[bit]) return false;
        bits[bit] = true;
        return true;
      }
    }
  }
  return others_
      .insert({static_cast<int>(place.source), std::int64_t{place.line},
               static_cast<int>(place.column)})
      .second;
}

}  // namespace stf
