#include "compiler/compile.h"

#include <string>

#include "compiler/state_table.h"

namespace stf {

void compile_table(ConsoleState& console, RunState& state, TextFile& input, ImageTable& image) {
  ParameterLine parameters;
  read_title_lines(console, input);
  read_parameter_line(console, state, input, parameters);
  if (state.failed) return;
  set_address_lines(image, parameters.address_line_count);
  fill_default(image, parameters.default_value);

  StateLine line;
  const int n = parameters.address_line_count;
  state.line_number = 4;
  read_state_line(state, input, n, LinePosition::kFirst, Shortcut::kTry, line);
  while (!state.end_of_input && !state.failed) {
    apply_line(image, line);
    ++state.line_number;
    state.line_number += static_cast<std::int64_t>(apply_exact_lines(image, input));
    read_state_line(state, input, n, LinePosition::kLater, Shortcut::kSkip, line);
  }
  resolve_image(image);
  if (state.failed) return;
  put_record(console, std::string(" ")
                          .append(integer_text(state.line_number - 4, 4))
                          .append(" state table lines processed."));
}

}  // namespace stf
