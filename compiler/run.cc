#include "compiler/run.h"

#include <memory>
#include <string>

#include "compiler/final_message.h"
#include "compiler/hex_output.h"
#include "compiler/image_table.h"
#include "compiler/run_state.h"
#include "compiler/state_table.h"
#include "recordio/console.h"
#include "recordio/text_file.h"

namespace stf {
namespace {

// Reads the state table file into the image; every step is skipped once one has failed.
void compile_table(ConsoleState& console, RunState& state, TextFile& input, ImageTable& image) {
  ParameterLine parameters;
  read_title_lines(console, input);
  read_parameter_line(console, state, input, parameters);
  if (state.failed) return;
  set_address_lines(image, parameters.address_line_count);
  fill_default(image, parameters.default_pair);

  StateLine line;
  const int n = parameters.address_line_count;
  state.line_number = 4;
  read_state_line(state, input, n, LinePosition::kFirst, line);
  while (!state.end_of_input && !state.failed) {
    apply_state_line(image, state, line);
    if (state.failed) break;
    ++state.line_number;
    read_state_line(state, input, n, LinePosition::kLater, line);
  }
  resolve_image(image);
  if (state.failed) return;
  put_record(console, std::string(" ")
                          .append(integer_text(state.line_number - 4, 4))
                          .append(" state table lines processed."));
}

}  // namespace

void run() {
  ConsoleState console = console_start();
  RunState state;
  put_prompt(console, "0Enter the eight character file name (without .STF extension): ");
  const std::string base_name = read_typed_line(console, 8);
  const std::string input_name = file_name(base_name, ".STF");
  const std::string output_name = file_name(base_name, ".HEX");

  auto input = std::make_unique<TextFile>();
  auto image = std::make_unique<ImageTable>();
  state.status = open_for_reading(*input, input_name, &console.open_files);
  if (state.status != kOk) record_failure(state, FailureCode::kCannotOpenInput);
  if (!state.failed) compile_table(console, state, *input, *image);
  if (close(*input) != kOk) put_list_line(console, {"Error closing input file", "  - continuing."});

  if (!state.failed) confirm_replacement(console, state, output_name);
  std::int32_t count = 0;
  if (!state.failed) count = write_image(console, state, output_name, *image);
  if (!state.failed) put_record(console, values_written_record(count));

  put_list_line(console);
  write_final_message(console, state);
  put_list_line(console);
  terminate(console);
}

}  // namespace stf
