/*
 * Explains a compiled language table in text: what an address holds and which rows had a say in
 * it, what a row matches and loses to others, or every address in turn. The answers rest on two
 * arrays the loaded table already carries, the word at each address and the row that decides it;
 * conditions are worked out again only to find rows that match without deciding. explain_language
 * turns the request into calls on one explainer. Text about addresses or a row is returned to the
 * caller, while the listing is written straight to standard output.
 */
#include "stf/language_explain.h"

#include <algorithm>
#include <vector>

#include "stf/address_set.h"
#include "stf/field_text.h"
#include "stf/language_loader.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/row_addresses.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/language_image.h"
#include "table/language_layout.h"

namespace stf {
namespace {

// Bytes of a listing written at a time.
constexpr std::size_t kListingPart = std::size_t{64} << 10;

class LanguageExplainer {
 public:
  // Keeps references into `table`, which must outlive the explainer and have both its language and
  // its words loaded. The digits are the address lines in fours, rounded up: 10 lines give 13 / 4
  // = 3 hex digits.
  explicit LanguageExplainer(const LoadedTable& table)
      : table_(table),
        language_(*table.language),
        n_(table.parameters.address_line_count),
        digits_((n_ + 3) / 4),
        addresses_(language_) {}

  // The address indexes the arrays unchecked, so the caller must have held it against the table's
  // size, as explain_language does.
  std::string address(std::uint32_t address) {
    std::string text = "address " + std::to_string(address) + " = " + hex(address, digits_) +
                       " = " + bits_text(address, n_) + ": " + word_text(address) + "\n  " +
                       fields(address) + "\n";
    text += held(address);
    const std::int64_t by = deciders_[address];
    if (by == kDefaultDecider) return text + "  no row decides it: the default word\n";
    text += "  decided by " + row_named(by) + "\n";
    // Each earlier row worked out and let go: a long table's matches are not all kept.
    for (std::int64_t k = by; k-- > 0;)
      if (addresses_.holds_at(language_.rows[static_cast<std::size_t>(k)].conditions, address))
        text += "  over " + row_named(k) + "\n";
    return text + "  over the default word\n";
  }

  // Splits the row's addresses by who decides them. Of 8 matched, if 5 are its own, 2 fall to row
  // 7 and 1 to the default, `later` goes from 7, 7, -1 to -1, 7, and the text tells 5 decided, 1
  // taken by `unused` and 2 by row 7. The counts add up, as each address has one decider.
  std::string row(std::int64_t row) {
    const std::vector<bool>& matched = matches(row);
    const std::size_t size = matched.size();
    std::vector<bool> decided(size);
    std::int64_t match_count = 0, decide_count = 0;
    std::vector<std::int64_t> later;
    for (std::uint32_t a = 0; a < size; ++a) {
      if (!matched[a]) continue;
      ++match_count;
      const std::int64_t by = deciders_[a];
      if (by == row) {
        decided[a] = true;
        ++decide_count;
      } else {
        later.push_back(by);
      }
    }
    std::sort(later.begin(), later.end());
    later.erase(std::unique(later.begin(), later.end()), later.end());
    std::string text = row_named(row) + "\n  matches " + std::to_string(match_count) +
                       (match_count == 1 ? " address: " : " addresses: ") +
                       patterns_text(language_, cover(matched, n_), 8) + "\n";
    text += decide_count == 0 ? std::string("  decides none of them\n")
                              : "  decides " + std::to_string(decide_count) + ": " +
                                    patterns_text(language_, cover(decided, n_), 8) + "\n";
    // The default sorts before the rows, so `unused` comes first. An address this row matches can
    // fall to the default only when `unused` names it.
    for (std::int64_t other : later) {
      std::vector<bool> taken(size);
      std::int64_t count = 0;
      for (std::uint32_t a = 0; a < size; ++a)
        if (matched[a] && deciders_[a] == other) taken[a] = true, ++count;
      text += "  " + (other == kDefaultDecider ? std::string("unused") : where(other)) + " takes " +
              std::to_string(count) + ": " + patterns_text(language_, cover(taken, n_), 8) + "\n";
    }
    return text;
  }

  // Written a part at a time: a listing of 2^20 addresses would not fit in memory whole.
  Done put_listing() const {
    std::string text;
    for (std::uint32_t a = 0; a < words_.size(); ++a) {
      const std::int64_t by = deciders_[a];
      text += hex(a, digits_) + " " + bits_text(a, n_) + " " + hex(words_[a], width_ / 4) + " " +
              bits_text(words_[a], width_) + " " + (by == kDefaultDecider ? "default" : where(by)) +
              ": " + fields(a) + "\n";
      // Tested after a whole line, so each part ends at a line's end. The test for the last
      // address writes the remainder, and nothing is left over after the loop.
      if (text.size() >= kListingPart || a + 1 == words_.size()) {
        if (const Done written = put(Stream::kOut, text); !written.ok()) return written;
        text.clear();
      }
    }
    return {};
  }

 private:
  const LoadedTable& table_;
  const LanguageTable& language_;
  const int n_;
  const int digits_;
  RowAddresses addresses_;
  const int width_ = word_width(language_);
  const AddressArray<std::uint32_t>& words_ = table_.words->words;
  const AddressArray<std::int32_t>& deciders_ = table_.words->deciders;

  std::string word_text(std::uint32_t address) const {
    const std::uint32_t word = words_[address];
    return (width_ > 8 ? "word " : "") + hex(word, width_ / 4) + " = " + bits_text(word, width_);
  }
  // What each chip, the address's lane, or the address's bytes hold of a wide word.
  std::string held(std::uint32_t address) const {
    const Layout& layout = language_.layout;
    const std::uint32_t word = words_[address];
    std::string text;
    switch (layout.kind) {
      case LayoutKind::kNone:
        break;
      case LayoutKind::kChips:
        for (const Slice& slice : layout.slices)
          text += (text.empty() ? "  chips: " : ", ") + slice.name + " " +
                  hex(slice_byte(slice, word), 2) + " (" + slice_lines(slice) + ")";
        break;
      case LayoutKind::kLanes: {
        const int lane = lane_of(layout, address);
        const Slice& slice = layout.slices[static_cast<std::size_t>(lane)];
        text = "  lane " + std::to_string(lane) + " holds " + slice_lines(slice) + ": " +
               hex(slice_byte(slice, word), 2);
        break;
      }
      // Each address covers as many bytes as there are slices: with 4 slices, address 5 covers
      // bytes 20 to 23. The product is taken in size_t.
      case LayoutKind::kWords: {
        const std::size_t per = layout.slices.size();
        text = std::string("  bytes ") + hex(std::size_t{address} * per, 2) + "-" +
               hex(std::size_t{address} * per + per - 1, 2) + ":";
        for (const Slice& slice : layout.slices) text += " " + hex(slice_byte(slice, word), 2);
        text += layout.order == ByteOrder::kBig ? " (big)" : " (little)";
        break;
      }
    }
    // Empty for a table without a layout, so that address() adds no blank line.
    return text.empty() ? text : text + "\n";
  }
  std::vector<std::vector<bool>> matches_;

  std::string where(std::int64_t row) const { return row_place(language_, row); }
  // An address and its word by their fields.
  std::string fields(std::uint32_t address) const {
    // The `stf::` is needed: the member word_text, which takes an address, hides the function of
    // the namespace that takes a word.
    return address_text(language_, address) + " -> " +
           stf::word_text(language_, words_[address]);
  }
  // The row's place and its text, without the comment's blanks at its end.
  std::string row_named(std::int64_t row) const {
    const Place& place = language_.rows[static_cast<std::size_t>(row)].place;
    std::string text(
        language_.sources[static_cast<std::size_t>(place.source)].line_text(place.line));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return where(row) + ": " + text;
  }
  // Marks are worked out at the first request and kept. An empty vector means not yet asked for,
  // and `matches_` gets its full size once, so references handed out stay valid.
  const std::vector<bool>& matches(std::int64_t row) {
    if (matches_.empty()) matches_.resize(language_.rows.size());
    std::vector<bool>& marked = matches_[static_cast<std::size_t>(row)];
    if (marked.empty())
      marked = addresses_.marks(
          addresses_.cubes(language_.rows[static_cast<std::size_t>(row)].conditions));
    return marked;
  }
};

}  // namespace

Result<std::string> explain_language(const LoadedTable& table, const ExplainOptions& options) {
  LanguageExplainer explainer(table);
  const std::string name = options.table == "-" ? "<stdin>" : options.table;
  switch (options.what) {
    case ExplainWhat::kListing:
      if (const Done written = explainer.put_listing(); !written.ok()) return written.failure();
      // Empty because the listing has already been written.
      return std::string();
    case ExplainWhat::kLine: {
      // Line numbers repeat from source to source, so only rows of source 0 are compared.
      const Pool<Row>& rows = table.language->rows;
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].place.source == 0 && rows[r].place.line == options.line)
          return explainer.row(static_cast<std::int64_t>(r));
      return trouble("line " + std::to_string(options.line) + " of " + name + " holds no row");
    }
    case ExplainWhat::kAddresses:
      break;
  }
  // The highest address: 1024 words give 1023, so 0x400 is refused. One bad address fails the
  // whole request, and the text gathered for those before it is dropped.
  const std::uint32_t last = static_cast<std::uint32_t>(table.words->words.size() - 1);
  std::string text;
  for (const std::string& typed : options.addresses) {
    const std::optional<std::uint32_t> address = parse_address(typed);
    if (!address || *address > last)
      return trouble("'" + typed + "' is not an address of " + name + " (0 to " +
                     std::to_string(last) + "; decimal, 0x hex or 0b binary)");
    text += (text.empty() ? "" : "\n") + explainer.address(*address);
  }
  return text;
}

}  // namespace stf
