#include "recordio/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace stf {
namespace {

constexpr std::size_t kListLineWidth = 79;
constexpr std::string_view kTermination = "Stop - Program terminated.\r\n";

enum class RecordKind { kPlain, kPrompt };

// A descriptor left closed by whoever started us is filled with /dev/null opened the
// wrong way round, so that it still fails like a closed one but can never be handed
// out again to a file of ours (the failure report must not land in a state table).
void hold_closed_descriptor(int fd, int placeholder_flags) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  int held = ::open("/dev/null", placeholder_flags | O_CLOEXEC);
  if (held >= 0 && held != fd) {
    ::dup2(held, fd);
    ::close(held);
  }
}

void wait_until_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  (void)::poll(&p, 1, -1);
}

// Writes all bytes; on a refused write returns the failure number, else 0.
Status write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_ready(fd, POLLOUT);
        continue;
      }
      return errno == ENOSPC ? kDiskFull : kWriteRefused;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return kOk;
}

void write_console(ConsoleState& console, std::string_view bytes) {
  if (Status status = write_all(console.output_fd, bytes.data(), bytes.size()); status != kOk)
    runtime_failure(console, status, Statement::kWrite, "CON");
}

std::string_view control_sequence(char control, bool line_open) {
  switch (control) {
    case '0':
      return line_open ? "\r\n\r\n" : "\r\n";
    case '1':
      return "\r\n\f\b \r";
    case '+':
      return "\r";
    default:
      return line_open ? "\r\n" : "";
  }
}

void write_console_record(ConsoleState& console, std::string_view record, RecordKind kind) {
  std::string bytes;
  if (console.prompt_pending) {
    // Only on redirected output: the prompt's line is still the current one, so the
    // record goes out whole, its control character as data.
    bytes.assign(record);
  } else {
    char control = record.empty() ? ' ' : record.front();
    bytes.assign(control_sequence(control, console.line_open));
    if (!record.empty()) bytes.append(record.substr(1));
  }
  write_console(console, bytes);
  console.line_open = true;
  console.prompt_pending = kind == RecordKind::kPrompt;
}

std::string_view failure_message(Status number) {
  switch (number) {
    case kEndOfInput:
      return "end of file encountered";
    case kReadRefused:
      return "read refused by the operating system";
    case kLineTooLong:
      return "input line longer than 131 characters";
    case kWriteRefused:
      return "write refused by the operating system";
    case kDiskFull:
      return "no room left on the device";
    default:
      return "input or output failed";
  }
}

// Takes the next line from the typed bytes, reading more as needed.
std::string_view next_typed_line(ConsoleState& console, std::size_t& consumed) {
  for (;;) {
    std::string_view line;
    const InputState input = console.input_ended ? InputState::kEnded : InputState::kOpen;
    switch (scan_typed_line(std::string_view(console.typed, console.typed_len), input, line,
                            consumed)) {
      case TypedScan::kLine:
        return line;
      case TypedScan::kTooLong:
        runtime_failure(console, kLineTooLong, Statement::kRead, "CON");
      case TypedScan::kEndOfInput:
        runtime_failure(console, kEndOfInput, Statement::kRead, "CON");
      case TypedScan::kNeedMore:
        break;
    }
    ssize_t n = ::read(console.input_fd, console.typed + console.typed_len,
                       kTypedLineMax - console.typed_len);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_ready(console.input_fd, POLLIN);
        continue;
      }
      runtime_failure(console, kReadRefused, Statement::kRead, "CON");
    }
    if (n == 0) console.input_ended = true;
    console.typed_len += static_cast<std::size_t>(n);
  }
}

}  // namespace

ConsoleState console_start() {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a refused write, not a silent death
  hold_closed_descriptor(0, O_WRONLY);
  hold_closed_descriptor(1, O_RDONLY);
  hold_closed_descriptor(2, O_RDONLY);
  ConsoleState console;
  console.kind = ::isatty(0) && ::isatty(1) ? ConsoleKind::kTerminal : ConsoleKind::kRedirected;
  return console;
}

void put_record(ConsoleState& console, std::string_view record) {
  write_console_record(console, record, RecordKind::kPlain);
}

void put_prompt(ConsoleState& console, std::string_view record) {
  write_console_record(console, record, RecordKind::kPrompt);
}

void put_list_line(ConsoleState& console, std::initializer_list<std::string_view> texts) {
  std::string line;
  for (std::string_view text : texts) line.append(text);
  std::size_t start = 0;
  do {
    std::string record(" ");
    record.append(line, start, kListLineWidth);
    put_record(console, record);
    start += kListLineWidth;
  } while (start < line.size());
}

std::string read_typed_line(ConsoleState& console, std::size_t width) {
  const bool terminal = console.kind == ConsoleKind::kTerminal;
  if (terminal && console.line_open && !console.prompt_pending) write_console(console, "\r\n");
  std::size_t consumed = 0;
  const std::string_view line = next_typed_line(console, consumed);
  std::string answer;
  if (!typed_answer(line, width, answer))
    runtime_failure(console, kEndOfInput, Statement::kRead, "CON");
  std::memmove(console.typed, console.typed + consumed, console.typed_len - consumed);
  console.typed_len -= consumed;
  if (terminal) {
    console.line_open = false;
    console.prompt_pending = false;
  }
  return answer;
}

std::string integer_text(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

void terminate(ConsoleState& console) {
  if (console.line_open) write_console(console, "\r\n");
  write_console(console, kTermination);
  close_all(console.open_files);
  if (console.line_open) write_console(console, "\r\n");
  std::exit(0);
}

void runtime_failure(ConsoleState& console, Status number, Statement statement,
                     std::string_view unit_name) {
  std::string report = "\r\nrun-time error F";
  report.append(integer_text(number, 4));
  report.append(statement == Statement::kRead ? ": READ(" : ": WRITE(");
  report.append(unit_name);
  report.append(")\r\n- ");
  report.append(failure_message(number));
  report.append("\r\n");
  (void)write_all(console.error_fd, report.data(), report.size());
  close_all(console.open_files);
  // Closing the console ends its open line; if the console itself is what failed,
  // there is nobody left to tell.
  if (console.line_open) (void)write_all(console.output_fd, "\r\n", 2);
  std::exit(1);
}

}  // namespace stf
