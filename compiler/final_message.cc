/*
 * Turns the failure code recorded in the run state into one closing console message, success
 * included. It only reads the state, so it belongs after the last step that can record a failure.
 * Messages that name a line go through a helper that builds the whole record; the others are fixed
 * text.
 */
#include "compiler/final_message.h"

#include <string>

#include "table/state_line.h"

namespace stf {
namespace {

// The messages that name a line are records whose leading blank is the spacing control.
void put_numbered(ConsoleState& console, std::string_view text, std::int64_t number) {
  // The text brings its own leading blank for spacing control and a trailing blank before the
  // number.
  std::string record(text);
  record.append(integer_text(number, 4));
  record.append(" - aborting.");
  put_record(console, record);
}

}  // namespace

void write_final_message(ConsoleState& console, const RunState& state) {
  // There is no default case, so a code added without a case here would end the run with no
  // message.
  switch (state.failure_code) {
    case FailureCode::kNone:
      put_list_line(console, {"Program completed without error."});
      break;
    case FailureCode::kCannotOpenInput:
      put_list_line(console, {"Can't open input (.STF) file - aborting."});
      break;
    case FailureCode::kCannotReadParameters:
      put_list_line(console, {"Can't read third line of input (.STF) file", " - aborting."});
      break;
    case FailureCode::kAddressLinesOutOfRange:
      put_list_line(console, {"Number of address lines must be between 4 and", " 14 - aborting."});
      break;
    case FailureCode::kInvalidDefault:
      put_list_line(console, {"Can't convert default output value to hex", " - aborting."});
      break;
    case FailureCode::kCannotReadStateLine:
      // This number counts lines of the whole file, titles and parameter line included.
      put_numbered(console, " Error reading input (.STF) file line ", state.line_number);
      break;
    case FailureCode::kInvalidOutput:
      // Here the count is of state table lines alone: ordinals start at 0, so the first line,
      // ordinal 0, is reported as 1.
      put_numbered(console, " Illegal output data in state table line ",
                   ordinal_of(state.line_number) + 1);
      break;
    case FailureCode::kCannotOpenOutput:
      put_list_line(console, {"Can't open output (.HEX) file - aborting."});
      break;
    case FailureCode::kCannotWriteOutput:
      put_list_line(console, {"Can't write to hex output (.HEX) file", " - aborting."});
      break;
    case FailureCode::kOutputExists:
      put_list_line(console, {"Output (.HEX) file exists - aborting."});
      break;
    case FailureCode::kInvalidCondition:
      put_numbered(console, " Illegal condition character in state table line ",
                   ordinal_of(state.line_number) + 1);
      break;
  }
}

}  // namespace stf
