#include "table/state_line.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "recordio/fields.h"
#include "table/exact_run_avx2.h"
#include "table/line_columns.h"

namespace stf {
namespace {

// Classifies columns that are all readable (16 from the start, 8 from N+1) into `line`;
// the problem when a condition is other than "X", "1" or "0", or the value is not binary.
LineProblem classify_line(const char* columns, std::size_t n, StateLine& line) {
  const ConditionMasks masks = classify_conditions(columns);
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  line.address_line_count = static_cast<int>(n);
  line.care = ~masks.x & used;
  line.ones = masks.one & used;
  if ((masks.valid & used) != used) return LineProblem::kInvalidCondition;
  std::uint32_t output;
  if (!binary_byte(load_columns(columns + n + 1), output)) return LineProblem::kInvalidOutput;
  line.output = static_cast<std::uint8_t>(output);
  return LineProblem::kNone;
}

// The first of `width` columns from `first` (0-based) that is not "0" or "1", 1-based;
// a record that ends before gives the column just after its end.
int first_non_binary(std::string_view record, std::size_t first, std::size_t width) {
  for (std::size_t c = first; c < first + width; ++c)
    if (c >= record.size() || (record[c] != '0' && record[c] != '1'))
      return static_cast<int>(std::min(c, record.size()) + 1);
  return 0;
}

}  // namespace

bool binary_value(std::string_view eight, std::uint8_t& value) {
  if (eight.size() != 8) return false;
  std::uint32_t result;
  if (!binary_byte(load_columns(eight.data()), result)) return false;
  value = static_cast<std::uint8_t>(result);
  return true;
}

LineCheck cut_parameter_line(std::string_view record, ParameterLine& parameters) {
  Fields fields{record};
  if (integer_field(fields, 2, parameters.address_line_count) != kOk)
    return {LineProblem::kAddressLinesNotNumber, 1};
  if (parameters.address_line_count < kMinAddressLines ||
      parameters.address_line_count > kMaxAddressLines)
    return {LineProblem::kAddressLinesOutOfRange, 1};
  skip(fields, 1);
  char columns[8];
  char_field(fields, columns, 8);
  if (!binary_value(std::string_view(columns, 8), parameters.default_value))
    return {LineProblem::kInvalidDefault, first_non_binary(record, kDefaultColumn - 1, 8)};
  return {};
}

LineCheck cut_state_line(std::string_view record, int address_line_count, StateLine& line) {
  const std::size_t n = static_cast<std::size_t>(address_line_count);
  // The columns are read as words straight from the record where it is long enough;
  // a short record is first padded with blanks, as char_field pads it.
  const char* columns = record.data();
  char padded[24];
  if (record.size() < std::max<std::size_t>(16, n + 9)) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, record.data(), std::min(record.size(), sizeof padded));
    columns = padded;
  }
  switch (classify_line(columns, n, line)) {
    case LineProblem::kNone:
      return {};
    case LineProblem::kInvalidCondition:
      for (std::size_t c = 0; c < n; ++c) {
        const char ch = c < record.size() ? record[c] : ' ';
        if (ch != '0' && ch != '1' && ch != 'X')
          return {LineProblem::kInvalidCondition, static_cast<int>(c + 1)};
      }
      return {LineProblem::kInvalidCondition, 1};  // not reached: some column failed
    default:
      return {LineProblem::kInvalidOutput, first_non_binary(record, n + 1, 8)};
  }
}

namespace {

// Any line through read_record and the field rules.
[[gnu::noinline]] void read_state_line_slowly(TextFile& input, int address_line_count,
                                              StateLine& line, StateLineRead& result) {
  const Status status = read_record(input, result.record);
  if (status == kEndOfFile) {
    result.check = {LineProblem::kMissing, 0};
  } else if (status != kOk) {
    result.check = {LineProblem::kUnreadable, 0};
  } else {
    result.check = cut_state_line(result.record, address_line_count, line);
  }
}

}  // namespace

namespace {

// Cuts the run into `packed` where kCut; else only checks and counts its lines.
template <bool kCut>
std::size_t exact_run(TextFile& input, int address_line_count, std::uint64_t* packed,
                      std::size_t room, state_line_detail::Road road) {
  using namespace state_line_detail;
  // A line of exactly N+9 columns with its line end, waiting whole in the buffer, is the
  // record read_record would give: it is cut in place, without a search for its end.
  // The lines of a run are taken to end as the first does (LF, or CR LF), so that each
  // line's start is known before the last one is looked at; a line that ends otherwise
  // starts the next run. Where the processor has the wide road, it takes the lines it can
  // and this loop each other one (the last few before the buffer's end, say).
  const std::size_t n = static_cast<std::size_t>(address_line_count);
  const std::size_t width = n + 9;
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  const std::string_view ahead = buffered(input);
  const char* at = ahead.data();
  const char* const end = ahead.data() + ahead.size();
  bool wide = road == Road::kFastest && has_wide_road();
  std::size_t count = 0;
  while (count < room && static_cast<std::size_t>(end - at) >= width + 2) {
    const bool crlf = at[width] == '\r';
    const std::size_t step = crlf ? width + 2 : width + 1;
    const std::uint32_t line_end = crlf ? 0x0A0D : 0x0A;
    const std::uint32_t end_mask = crlf ? 0xFFFF : 0xFF;
    // How many lines of this kind fit before the end, each with the byte after it: the
    // loop then counts lines, not bytes.
    const std::size_t fit = (static_cast<std::size_t>(end - at) - (width + 2)) / step + 1;
    const std::size_t stop = count + std::min(fit, room - count);
    const std::size_t start = count;
    while (count < stop) {
      if (wide) {
        const std::size_t taken =
            kCut ? cut_wide(at, end, address_line_count, crlf, packed + count, stop - count)
                 : count_wide(at, end, address_line_count, crlf, stop - count);
        count += taken;
        at += taken * step;
        if (count == stop) break;
        // A line the wide road turns away but this loop takes would be turned away again
        // and again: the rest of the buffer goes this way.
        if (taken == 0 && end - at >= 32) wide = false;
      }
      // The line's end first: a line of any other length (a comment, most often) is
      // turned away before its columns are classified. Its two bytes are one load.
      std::uint16_t pair;
      std::memcpy(&pair, at + width, 2);
      if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap16(pair);
      const std::uint32_t last = pair;
      if ((last & end_mask) != line_end || at[n] == '\r' || at[n] == '\n') break;
      const ConditionMasks masks = classify_conditions(at);
      std::uint32_t output;
      if ((masks.valid & used) != used || !binary_byte(load_columns(at + n + 1), output)) break;
      if constexpr (kCut) packed[count] = packed_line(~masks.x & used, masks.one & used, output);
      ++count;
      at += step;
    }
    if (count == start) break;  // not a line of the run's kind either
  }
  consume(input, static_cast<std::size_t>(at - ahead.data()));
  return count;
}

}  // namespace

std::size_t state_line_detail::cut_exact_run(TextFile& input, int address_line_count,
                                             std::uint64_t* packed, std::size_t room, Road road) {
  return exact_run<true>(input, address_line_count, packed, room, road);
}

std::size_t state_line_detail::count_exact_run(TextFile& input, int address_line_count,
                                               std::size_t room, Road road) {
  return exact_run<false>(input, address_line_count, nullptr, room, road);
}

StateLineRead read_state_line(TextFile& input, int address_line_count, StateLine& line,
                              Shortcut shortcut) {
  StateLineRead result;
  const std::string_view ahead = buffered(input);
  std::uint64_t packed;
  if (shortcut == Shortcut::kTry && cut_exact_lines(input, address_line_count, &packed, 1) == 1) {
    line = {packed_pattern(packed), address_line_count, packed_output(packed)};
    result.record = ahead.substr(0, static_cast<std::size_t>(address_line_count) + 9);
    return result;
  }
  read_state_line_slowly(input, address_line_count, line, result);
  return result;
}

}  // namespace stf
