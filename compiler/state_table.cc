/*
 * Turns what reading finds into console text and run state. A failure in the two title lines ends
 * the process, while the parameter line and the state table lines record a FailureCode and return,
 * leaving the caller to check state.failed.
 */
#include "compiler/state_table.h"

#include <string>
#include <string_view>

#include "recordio/fields.h"
#include "table/hex_image.h"

namespace stf {
namespace {

std::string read_title(ConsoleState& console, TextFile& input) {
  std::string_view record;
  Status status = read_record(input, record);
  // runtime_failure does not return, so record is valid below. The end of the file is passed on as
  // kEndOfInput, the number whose message says so.
  if (status != kOk)
    runtime_failure(console, status == kEndOfFile ? kEndOfInput : status, Statement::kRead,
                    input.name);
  Fields fields{record};
  std::string title(kTitleColumns, ' ');
  char_field(fields, title.data(), kTitleColumns);
  return title;
}

}  // namespace

void read_title_lines(ConsoleState& console, TextFile& input) {
  std::string first = read_title(console, input);
  // On redirected output this line also uses up a pending prompt, so the title's leading blank is
  // taken as a control character instead of being printed.
  put_list_line(console);
  put_record(console, std::string(" Processing: ").append(first));
  std::string second = read_title(console, input);
  // The first blank is the control character and the other 12 match the width of "Processing: ",
  // which puts the second title under the first.
  put_record(console, std::string(13, ' ').append(second));
}

void read_parameter_line(ConsoleState& console, RunState& state, TextFile& input,
                         ParameterLine& parameters) {
  std::string_view record;
  state.status = read_record(input, record);
  if (state.status != kOk) {
    record_failure(state, FailureCode::kCannotReadParameters);
    return;
  }
  switch (cut_parameter_line(record, parameters).problem) {
    case LineProblem::kNone:
      break;
    case LineProblem::kAddressLinesOutOfRange:
      record_failure(state, FailureCode::kAddressLinesOutOfRange);
      return;
    case LineProblem::kInvalidDefault:
      record_failure(state, FailureCode::kInvalidDefault);
      return;
    // The record was read but could not be cut, so state.status stays kOk and only the failure
    // code tells.
    default:
      record_failure(state, FailureCode::kCannotReadParameters);
      return;
  }
  const HexPair pair = hex_pair(parameters.default_value);
  put_record(console,
             std::string("0Default output = ").append(pair.begin(), pair.end()).append(" hex."));
  put_record(console, std::string("0")
                          .append(integer_text(parameters.address_line_count, 4))
                          .append(" address bits used."));
}

void judge_state_line(RunState& state, LineProblem problem, LinePosition position) {
  switch (problem) {
    case LineProblem::kNone:
      state.status = kOk;
      return;
    // Running out of lines is the normal end of a table, except at the first state line, where it
    // is a failure.
    case LineProblem::kMissing:
      state.status = kEndOfFile;
      if (position == LinePosition::kLater) {
        state.end_of_input = true;
        return;
      }
      record_failure(state, FailureCode::kCannotReadStateLine);
      return;
    case LineProblem::kInvalidCondition:
      record_failure(state, FailureCode::kInvalidCondition);
      return;
    case LineProblem::kInvalidOutput:
      record_failure(state, FailureCode::kInvalidOutput);
      return;
    default:
      // The failure code is shared with a missing first line, and the status tells the two apart:
      // kReadRefused here, kEndOfFile there.
      state.status = kReadRefused;
      record_failure(state, FailureCode::kCannotReadStateLine);
      return;
  }
}

}  // namespace stf
