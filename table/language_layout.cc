/*
 * Parses the tokens of a `layout` line, checks the result against the whole table and cuts words
 * into bytes by it. read_layout builds a local Layout and stores it only if the whole line is
 * good; a syntax error is reported, then leaves by throwing Stop, which read_layout catches. A
 * failed first line keeps kind at kNone but gives layout.place a line number, by which
 * check_layout knows not to ask for a layout. check_layout runs once, after the fields are known
 * and before layout_images: it makes the slices of a words layout, and a second call would append
 * them again.
 */
#include "table/language_layout.h"

#include <algorithm>

namespace stf {
namespace {

// The number of a line name, A<k> or D<k> (letter `which`), or -1.
int line_of(const Token& token, char which) {
  if (token.kind != TokenKind::kName || token.text.size() < 2 || token.text[0] != which) return -1;
  int k = 0;
  for (std::size_t i = 1; i < token.text.size(); ++i) {
    if (token.text[i] < '0' || token.text[i] > '9') return -1;
    // The cap keeps a long run of digits from overflowing: k is at most 1000 before the
    // multiplication, so at most 10009 after the addition. Leading zeros change nothing, so A07 is
    // the line A7.
    k = std::min(k * 10 + (token.text[i] - '0'), 1000);
  }
  return k;
}

// Why reading the line stopped: the error is reported.
struct Stop {};

// A one-use reader with one token of lookahead. Apart from diagnostics, it writes to the table
// only in the last statement of read(), so a line that fails halfway leaves no half-built layout
// behind.
class LayoutReader {
 public:
  // The tokens are held by reference and must outlive the reader. There must be at least one,
  // since peek() indexes size() - 1, and the last must be kEnd for the loops in read() to stop.
  LayoutReader(LanguageTable& table, const std::vector<Token>& tokens, int source,
               std::int64_t line)
      : t_(table), tokens_(tokens), source_(source), line_(line) {}

  void read() {
    const Token& keyword = take();
    Layout layout;
    layout.place = place(keyword);
    const Token& kind = take();
    if (kind.kind == TokenKind::kName && kind.text == "chips") {
      layout.kind = LayoutKind::kChips;
      // At least one chip is read, so a bare 'layout chips' fails in chip() on the end token. The
      // slices read so far are passed in to catch a repeated name.
      do layout.slices.push_back(chip(layout.slices));
      while (peek().kind != TokenKind::kEnd);
    } else if (kind.kind == TokenKind::kName && kind.text == "lanes") {
      layout.kind = LayoutKind::kLanes;
      lanes(layout);
      do layout.slices.push_back(slice());
      while (peek().kind != TokenKind::kEnd);
    } else if (kind.kind == TokenKind::kName && kind.text == "words") {
      layout.kind = LayoutKind::kWords;
      const Token& order = take();
      if (order.kind != TokenKind::kName || (order.text != "big" && order.text != "little"))
        fail(order,
             "expected the byte order, 'big' (the most significant byte first) or "
             "'little', found " +
                 shown(order));
      layout.order = order.text == "big" ? ByteOrder::kBig : ByteOrder::kLittle;
    } else {
      fail(kind, "expected 'chips', 'lanes' or 'words' after 'layout', found " + shown(kind));
    }
    // The chips and lanes loops stop only at kEnd, so this can fail only after a words layout, as
    // in 'layout words big 3'.
    if (peek().kind != TokenKind::kEnd)
      fail(peek(), "expected the end of the line, found " + shown(peek()));
    // Tested after the whole line is parsed, so a second layout line first gets its own syntax
    // errors. The layout already stored stays in force.
    if (t_.layout.kind != LayoutKind::kNone) {
      language_error(t_, layout.place, "a table has one layout");
      language_note(t_, t_.layout.place, "the layout is given here");
      throw Stop{};
    }
    t_.layout = std::move(layout);
  }

 private:
  LanguageTable& t_;
  const std::vector<Token>& tokens_;
  int source_;
  std::int64_t line_;
  std::size_t at_ = 0;

  Place place(const Token& token) const {
    return {source_, static_cast<std::int32_t>(line_), token.column};
  }
  const Token& peek() const { return tokens_[std::min(at_, tokens_.size() - 1)]; }
  const Token& take() {
    const Token& token = peek();
    // The position stops at the last token, so taking past the end gives kEnd again instead of
    // running off the vector.
    if (at_ + 1 < tokens_.size()) ++at_;
    return token;
  }
  [[noreturn]] void fail(const Token& token, std::string message) {
    // A kBad token's text is the lexer's own explanation, so it replaces the caller's "expected"
    // message.
    if (token.kind == TokenKind::kBad) message = token.text;
    language_error(t_, place(token), std::move(message));
    throw Stop{};
  }

  // One line A<k> or D<k> of a layout.
  int line(char which) {
    const Token& token = take();
    const int k = line_of(token, which);
    const int limit = which == 'A' ? kLanguageAddressLines : kLanguageDataLines;
    if (k < 0)
      fail(token, std::string(which == 'A' ? "expected an address line (A0 to A"
                                           : "expected a data line (D0 to D") +
                      std::to_string(limit - 1) + "), found " + shown(token));
    // This message quotes the token and not k, because line_of caps large numbers.
    if (k >= limit)
      fail(token,
           std::string(which == 'A' ? "address lines are A0 to A" : "data lines are D0 to D") +
               std::to_string(limit - 1) + ", found " + token.text);
    return k;
  }

  // Eight data lines, high first: D15-D8.
  Slice slice() {
    Slice s;
    s.place = place(peek());
    const int high = line('D');
    if (!peek().is("-"))
      fail(peek(), "expected '-' and the slice's low line (a slice is 8 lines: D" +
                       std::to_string(high) + "-D" + std::to_string(std::max(0, high - 7)) +
                       "), found " + shown(peek()));
    take();
    // Looked at before line() takes it, so that a slice of the wrong width is reported at its low
    // line.
    const Token& low_token = peek();
    const int low = line('D');
    // D15-D8 gives 7 and passes; D8-D15 gives -7 and is refused, so the order matters too. Slices
    // need not start at a multiple of 8: D11-D4 is accepted with low 4.
    if (high - low != 7)
      fail(low_token, "a slice is 8 data lines, high first (D" + std::to_string(high) + "-D" +
                          std::to_string(std::max(0, high - 7)) + "), found D" +
                          std::to_string(high) + "-D" + std::to_string(low));
    s.low = low;
    return s;
  }

  // NAME=D15-D8.
  Slice chip(const std::vector<Slice>& earlier) {
    const Token& name = take();
    if (name.kind != TokenKind::kName)
      fail(name, "expected a chip's name and '=' (HI=D15-D8), found " + shown(name));
    // line_of does not look at the limits, so any A or D followed only by digits is refused, even
    // beyond the last line. A bare 'A' or 'D' is still a valid chip name.
    if (line_of(name, 'A') >= 0 || line_of(name, 'D') >= 0)
      fail(name, "'" + name.text + "' names a line: a chip's name is another name");
    for (const Slice& other : earlier)
      if (other.name == name.text) fail(name, "the chip '" + name.text + "' is named twice");
    if (!peek().is("=")) fail(peek(), "expected '=' after the chip's name, found " + shown(peek()));
    take();
    Slice s = slice();
    s.name = name.text;
    // slice() set the place to its high line; errors about a chip should point at its name
    // instead.
    s.place = place(name);
    return s;
  }

  // A7, or A8-A7: the lines that choose the slice.
  void lanes(Layout& layout) {
    const Token& high_token = peek();
    // Tested before line('A') so that a token that is no address line gets a message about lanes;
    // line() can then fail only on the limit.
    if (line_of(high_token, 'A') < 0)
      fail(high_token, "expected the address line that chooses the lane (A7, or A8-A7), found " +
                           shown(high_token));
    layout.lane_high = line('A');
    layout.lane_low = layout.lane_high;
    if (peek().is("-")) {
      take();
      const Token& low_token = peek();
      layout.lane_low = line('A');
      // Equal ends are accepted: A7-A7 means the same as A7.
      if (layout.lane_low > layout.lane_high)
        fail(low_token, "the lane lines are written high first (A" +
                            std::to_string(layout.lane_low) + "-A" +
                            std::to_string(layout.lane_high) + ")");
    }
  }
};

std::string lines_text(int high, int low) {
  return "D" + std::to_string(high) + (high == low ? "" : "-D" + std::to_string(low));
}

}  // namespace

void read_layout(LanguageTable& table, const std::vector<Token>& tokens, int source,
                 std::int64_t line) {
  try {
    LayoutReader(table, tokens, source, line).read();
  } catch (const Stop&) {
    // A layout written wrong is still written: the word is not told it needs one.
    if (table.layout.kind == LayoutKind::kNone) table.layout.place = {source, static_cast<std::int32_t>(line), 1};
  }
}

std::string slice_lines(const Slice& slice) { return lines_text(slice.low + 7, slice.low); }

void check_layout(LanguageTable& table) {
  Layout& layout = table.layout;
  const int width = word_width(table);
  if (layout.kind == LayoutKind::kNone) {
    // A nonzero line number with kind kNone means a layout line was written but failed, and its
    // errors are already reported.
    if (width <= 8 || layout.place.line != 0) return;
    const Symbol* highest = nullptr;
    for (const Symbol& s : table.symbols)
      if (s.kind == SymbolKind::kOutField && (!highest || s.high > highest->high)) highest = &s;
    language_error(table, highest->place,
                   "'" + highest->name + "' reaches D" + std::to_string(highest->high) +
                       ": a word wider than 8 lines needs a layout (chips, lanes or words)");
    return;
  }
  if (layout.kind == LayoutKind::kWords) {
    for (int byte = 0; byte < width / 8; ++byte) {
      // For a 16-line word, big gives lows 8 then 0 (D15-D8, D7-D0) and little gives 0 then 8.
      // layout_images writes the slices in this order, so it is the byte order of the image.
      const int low = layout.order == ByteOrder::kBig ? width - 8 - 8 * byte : 8 * byte;
      layout.slices.push_back({"", low, layout.place});
    }
    return;
  }
  // Cleared by a slice outside the word or overlapping another. The coverage check below depends
  // on it: an outside slice would index past `covered`, and an overlap would spoil the count.
  bool sound = true;
  for (std::size_t i = 0; i < layout.slices.size(); ++i) {
    const Slice& slice = layout.slices[i];
    if (slice.low + 7 >= width) {
      language_error(table, slice.place,
                     slice_lines(slice) + " is outside the word, " + lines_text(width - 1, 0) +
                         " (the out fields reach D" +
                         std::to_string(std::max(0, table.data_lines - 1)) + ")");
      sound = false;
      continue;
    }
    // Two ranges meet when each one's high line reaches the other's low. D15-D8 and D11-D4
    // overlap, as 15 >= 4 and 11 >= 8. One report per slice is enough, hence the break.
    for (std::size_t j = 0; j < i; ++j)
      if (layout.slices[j].low + 7 >= slice.low && slice.low + 7 >= layout.slices[j].low) {
        language_error(table, slice.place,
                       slice_lines(slice) + " overlaps " + slice_lines(layout.slices[j]) +
                           ": each line of the word is in one slice");
        sound = false;
        break;
      }
  }
  // Slices that are inside the word and disjoint cover it exactly when their lines add up to its
  // width, so a difference here means that some lines are left out.
  if (sound && static_cast<int>(layout.slices.size()) * 8 != width) {
    std::string left;
    std::vector<bool> covered(static_cast<std::size_t>(width), false);
    for (const Slice& slice : layout.slices)
      for (int k = slice.low; k <= slice.low + 7; ++k) covered[static_cast<std::size_t>(k)] = true;
    // Walks down from the top line, gathering each uncovered run. With D31-D24 and D7-D0 in a
    // 32-line word, a run starts at 23 and stops with k at 7, giving D23-D8; k + 1 is therefore
    // its low line.
    for (int k = width - 1; k >= 0;) {
      if (covered[static_cast<std::size_t>(k)]) {
        --k;
        continue;
      }
      const int high = k;
      while (k >= 0 && !covered[static_cast<std::size_t>(k)]) --k;
      left += (left.empty() ? "" : ", ") + lines_text(high, k + 1);
    }
    language_error(table, layout.place,
                   "the slices leave " + left + " of the word " + lines_text(width - 1, 0) +
                       " out: each line of the word is in one slice");
  }
  if (layout.kind != LayoutKind::kLanes) return;
  const int lines = layout.lane_high - layout.lane_low + 1;
  // Every combination of the lane lines needs its own slice, because layout_images indexes the
  // slices by lane without a bounds check. A8-A7 is two lines, so four slices.
  const std::size_t lanes = std::size_t{1} << lines;
  const std::string chooser = "A" + std::to_string(layout.lane_high) +
                              (lines == 1 ? "" : "-A" + std::to_string(layout.lane_low));
  if (layout.slices.size() != lanes)
    language_error(table, layout.place,
                   chooser + (lines == 1 ? " chooses" : " choose") + " among " +
                       std::to_string(lanes) + " slices, and " +
                       std::to_string(layout.slices.size()) + " are written");
  // The same overlap test, on address lines: a field A9-A8 meets lanes A8-A7, since 8 <= 8 and 7
  // <= 9. Each such field gets its own error.
  for (const Symbol& field : table.symbols)
    if (field.kind == SymbolKind::kInField && field.low <= layout.lane_high &&
        layout.lane_low <= field.high) {
      language_error(table, field.place,
                     "'" + field.name + "' takes a lane line of the layout (" + chooser +
                         "): a lane line is in no in field");
      language_note(table, layout.place, "the layout is given here");
    }
  // Lines count from A0, so lane line A8 needs nine address lines even when the in fields stop
  // lower. The maximum keeps a larger N as it is.
  table.address_lines = std::max(table.address_lines, layout.lane_high + 1);
}

int bytes_per_address(const LanguageTable& table) {
  return table.layout.kind == LayoutKind::kWords ? word_width(table) / 8 : 1;
}

int lane_of(const Layout& layout, std::uint32_t address) {
  // With lanes A8-A7, address 0x180 shifts to 3 and the mask 3 keeps it: the fourth slice.
  // Addresses 0x000 to 0x07F give lane 0. Meaningful only when lane_high and lane_low were read
  // from a lanes layout.
  const int lines = layout.lane_high - layout.lane_low + 1;
  return static_cast<int>((address >> layout.lane_low) & ((std::uint32_t{1} << lines) - 1));
}

std::vector<ByteImage> layout_images(const LanguageTable& table,
                                     std::span<const std::uint32_t> words) {
  const Layout& layout = table.layout;
  const std::size_t size = words.size();
  const std::uint32_t* const from = words.data();
  std::vector<ByteImage> images;
  // Through plain pointers: a byte stored through the vector could be its own pointer, for
  // all the compiler knows, and the loops would not be made wide.
  switch (layout.kind) {
    case LayoutKind::kNone:
      // Each byte made from its word as the array is made: no pass to zero it first.
      images.push_back({"", AddressArray<std::uint8_t>(from, from + size)});
      break;
    case LayoutKind::kChips:
      for (const Slice& slice : layout.slices) {
        images.push_back({slice.name, AddressArray<std::uint8_t>(size)});
        // Taken after the push, as growing `images` may move its elements. `low` is copied out for
        // the same aliasing reason as the pointers.
        std::uint8_t* const to = images.back().bytes.data();
        const int low = slice.low;
        for (std::size_t a = 0; a < size; ++a) to[a] = static_cast<std::uint8_t>(from[a] >> low);
      }
      break;
    case LayoutKind::kLanes: {
      images.push_back({"", AddressArray<std::uint8_t>(size)});
      std::uint8_t* const to = images[0].bytes.data();
      // One byte is stored per address, cut from that address's own word, so the other slices of
      // that word do not appear there. With lane line A7, address 0x80 stores the second slice.
      for (std::size_t a = 0; a < size; ++a)
        to[a] = slice_byte(
            layout.slices[static_cast<std::size_t>(lane_of(layout, static_cast<std::uint32_t>(a)))],
            from[a]);
      break;
    }
    case LayoutKind::kWords: {
      const std::size_t per = layout.slices.size();
      images.push_back({"", AddressArray<std::uint8_t>(size * per)});
      std::uint8_t* const to = images[0].bytes.data();
      // The bytes of one word lie side by side: with two slices, address 3 fills bytes 6 and 7.
      for (std::size_t a = 0; a < size; ++a)
        for (std::size_t i = 0; i < per; ++i) to[a * per + i] = slice_byte(layout.slices[i], from[a]);
      break;
    }
  }
  return images;
}

}  // namespace stf
