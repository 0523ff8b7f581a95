/*
 * Strings the steps together through one RunState. A step that fails sets its flag, after which
 * the compiling, replacement question, writing and count report are passed over, while closing the
 * input, the final message and terminate still run. A failure of the console itself does not come
 * back here, because runtime_failure exits the process from inside the call.
 */
#include "compiler/run.h"

#include <memory>
#include <string>

#include "compiler/compile.h"
#include "compiler/final_message.h"
#include "compiler/hex_output.h"
#include "compiler/run_state.h"
#include "recordio/console.h"
#include "recordio/text_file.h"
#include "table/image_table.h"

namespace stf {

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
  // A failed close is told to the user but leaves state.failed alone, so the image is still
  // written.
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
