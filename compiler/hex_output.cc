#include "compiler/hex_output.h"

#include <array>
#include <string>

#include "table/hex_image.h"

namespace stf {

void confirm_replacement(ConsoleState& console, RunState& state, std::string_view output_name) {
  if (!exists(output_name)) return;
  put_prompt(console, "0Output file already exists.  Replace it? (y or n) ");
  std::string answer = read_typed_line(console, 1);
  put_list_line(console);
  if (answer[0] != 'y' && answer[0] != 'Y') record_failure(state, FailureCode::kOutputExists);
}

std::int32_t write_image(ConsoleState& console, RunState& state, std::string_view output_name,
                         const ImageTable& image) {
  TextFile output;
  state.status = open_for_replacing(output, output_name, &console.open_files);
  if (state.status != kOk) {
    record_failure(state, FailureCode::kCannotOpenOutput);
    return 0;
  }
  bool write_failed = false;
  std::array<char, kHexLineColumns> line;
  std::int32_t address = 0;
  for (; address <= image.last_address; address += kValuesPerHexLine) {
    // Every line is still attempted after a failure, so that the close finds the end of
    // the image as it always did; the new image is dropped either way.
    if (write_record(output, hex_image_line(&image.values[address], kValuesPerHexLine, line)) !=
        kOk)
      write_failed = true;
  }
  if (write_record(output, "") != kOk) write_failed = true;
  if (write_failed) record_failure(state, FailureCode::kCannotWriteOutput);
  if (close(output) != kOk) {
    put_list_line(console, {"Error closing output file", "  - continuing."});
    // The last buffered lines never reached the file, or it could not take the old
    // one's place: the old image stays, so the run must not report success.
    record_failure(state, FailureCode::kCannotWriteOutput);
  }
  return address;
}

std::string values_written_record(std::int32_t count) {
  return std::string(" ")
      .append(integer_text(count, count > 9999 ? 5 : 4))
      .append(" hex values written.");
}

}  // namespace stf
