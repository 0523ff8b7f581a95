// The console dialogue: records with a spacing-control first character, prompts, typed
// lines, the termination line and the run-time failure report on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordio/status.h"
#include "recordio/text_file.h"
#include "recordio/typed_line.h"

namespace stf {

/// Whether standard input and output are both the terminal, decided once at start.
enum class ConsoleKind { kTerminal, kRedirected };

/// Which kind of statement a run-time failure report names.
enum class Statement { kRead, kWrite };

/// The console of the process: the state of the output line, typed input read ahead,
/// and the files to close when the process ends.
struct ConsoleState {
  int input_fd = 0;                             ///< where typed lines come from
  int output_fd = 1;                            ///< where records go
  int error_fd = 2;                             ///< where the run-time failure report goes
  ConsoleKind kind = ConsoleKind::kRedirected;  ///< terminal or redirected
  bool line_open = false;          ///< the cursor stands at the end of an unclosed line
  bool prompt_pending = false;     ///< the last record written was a prompt
  char typed[kTypedLineMax] = {};  ///< typed bytes read but not yet taken
  std::size_t typed_len = 0;       ///< how many of `typed` are valid
  bool input_ended = false;        ///< standard input has reported its end
  OpenFiles open_files;            ///< files to close with the process
};

/// Prepares the process's console on file descriptors 0, 1 and 2.
[[nodiscard]] ConsoleState console_start();

/// Writes one record: its first character chooses the spacing, the rest is the text.
void put_record(ConsoleState& console, std::string_view record);

/// Writes a record as put_record does and leaves the cursor behind it for typing.
void put_prompt(ConsoleState& console, std::string_view record);

/// Writes a blank followed by the texts, wrapped into further lines after 79 characters.
void put_list_line(ConsoleState& console, std::initializer_list<std::string_view> texts = {});

/// Reads one typed line: its first `width` characters, padded with blanks.
[[nodiscard]] std::string read_typed_line(ConsoleState& console, std::size_t width);

/// The value right-aligned in `width` columns, or `width` asterisks when it does not fit.
[[nodiscard]] std::string integer_text(std::int64_t value, std::size_t width);

/// Writes the termination line and ends the process with status 0.
[[noreturn]] void terminate(ConsoleState& console);

/// Writes the run-time failure report and ends the process with status 1.
[[noreturn]] void runtime_failure(ConsoleState& console, Status number, Statement statement,
                                  std::string_view unit_name);

}  // namespace stf
