#include "table/state_line.h"

#include <algorithm>
#include <cstring>

#include "recordio/fields.h"
#include "table/line_columns.h"

namespace stf {
namespace {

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
  switch (state_line_detail::classify_line(columns, n, line)) {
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

StateLineRead read_state_line(TextFile& input, int address_line_count, StateLine& line) {
  StateLineRead result;
  const std::string_view ahead = buffered(input);
  const std::size_t n = static_cast<std::size_t>(address_line_count);
  if (const std::size_t taken = state_line_detail::exact_line(ahead, n, line); taken != 0) {
    result.record = ahead.substr(0, n + 9);
    consume(input, taken);
    return result;
  }
  read_state_line_slowly(input, address_line_count, line, result);
  return result;
}

}  // namespace stf
