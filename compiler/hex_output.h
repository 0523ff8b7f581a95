// Writing the image to the hex image file: the question before an existing file is
// replaced, sixteen values to a line, and the count of values written.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/run_state.h"
#include "recordio/console.h"
#include "table/image_table.h"

namespace stf {

/// Asks before an existing file of that name is replaced; records the refusal as a failure.
void confirm_replacement(ConsoleState& console, RunState& state, std::string_view output_name);

/// Writes the image to the file, or records that it cannot be opened or written; an old
/// file is replaced only by a complete image, else it stays as it was. Returns the number
/// of values (2^N).
[[nodiscard]] std::int32_t write_image(ConsoleState& console, RunState& state,
                                       std::string_view output_name, const ImageTable& image);

/// The console record that reports how many values were written.
[[nodiscard]] std::string values_written_record(std::int32_t count);

}  // namespace stf
