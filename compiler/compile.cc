#include "compiler/compile.h"

#include <string>

#include "compiler/state_table.h"
#include "table/state_line_reader.h"

namespace stf {

void compile_table(ConsoleState& console, RunState& state, TextFile& input, ImageTable& image) {
  ParameterLine parameters;
  read_title_lines(console, input);
  read_parameter_line(console, state, input, parameters);
  if (state.failed) return;
  expect_lines(image, most_state_lines(unread_size(input), parameters.address_line_count));
  set_address_lines(image, parameters.address_line_count);
  fill_default(image, parameters.default_value);

  StateLineReader reader(input, image, Taking::kSoundLines);
  do {
    // Only the problem is looked at: the whole verdict, read back at once, would wait on
    // the narrower writes that made it.
    const LineProblem problem = reader.next().check.problem;
    state.line_number = file_line_of(reader.ordinal());
    judge_state_line(state, problem,
                     reader.ordinal() == 0 ? LinePosition::kFirst : LinePosition::kLater);
  } while (!state.end_of_input && !state.failed);
  if (!reader.resolve() && !state.failed) {
    // The lines changed before they could be read again: the table cannot be read.
    state.status = kReadRefused;
    record_failure(state, FailureCode::kCannotReadStateLine);
  }
  if (state.failed) return;
  put_record(console, std::string(" ")
                          .append(integer_text(reader.ordinal(), 4))
                          .append(" state table lines processed."));
}

}  // namespace stf
