/*
 * Collects the diagnostics of a table in a Report and formats them as text. add counts each error
 * or warning and passes those within the limit to keep, which holds them and hands their text to
 * report.spill once it grows large. format_report gives what is still held, then the counts of the
 * rest, so spilled text is not repeated. Notes follow last_shown, so each must be added right
 * after the error or warning it belongs to.
 */
#include "stf/diagnostic.h"

#include <cstdio>

namespace stf {
namespace {

const char* severity_word(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  // Reached only by a value outside the enumeration.
  return "error";
}

// The line as echoed: control bytes would move the terminal's cursor, so they show as
// '?' (a TAB stays, and the caret line repeats it to stay aligned).
std::string printable(std::string_view text) {
  std::string shown(text);
  // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass for
  // control bytes and UTF-8 text would turn into '?'. Each byte is replaced by one byte, so
  // columns still match.
  for (char& c : shown)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) c = '?';
  return shown;
}

}  // namespace

namespace {

// The kept diagnostics written out and let go once they hold much text.
void keep(Report& report, Diagnostic diagnostic) {
  // An estimate of the formatted size: the source counts twice because the caret line can be as
  // long as it. A message of 40 bytes and a line of 80 add 64 + 40 + 160 = 264.
  report.held_bytes += 64 + diagnostic.message.size() + 2 * diagnostic.source.size();
  report.shown.push_back(std::move(diagnostic));
  if (!report.spill || report.held_bytes < kSpillBytes) return;
  std::string text;
  for (const Diagnostic& held : report.shown) text += format_diagnostic(report.file, held);
  report.shown.clear();
  report.held_bytes = 0;
  // After a failed write the function is dropped and the flag makes add only count from then on.
  if (!report.spill(text)) {
    report.spill_failed = true;
    report.spill = nullptr;
  }
}

}  // namespace

void add(Report& report, Diagnostic diagnostic) {
  if (report.spill_failed) {
    // What cannot be written is counted, as past the limit.
    if (diagnostic.severity != Severity::kNote) count_unshown(report, diagnostic.severity);
    return;
  }
  if (diagnostic.severity == Severity::kNote) {
    // A note belongs to the diagnostic before it, shown or not with it.
    if (report.last_shown) keep(report, std::move(diagnostic));
    return;
  }
  const bool warning = diagnostic.severity == Severity::kWarning;
  // Counted before the comparison: with a limit of 20 the 20th is kept and the 21st only counted.
  const std::int64_t count = ++(warning ? report.warnings : report.errors);
  report.last_shown =
      count <= static_cast<std::int64_t>(warning ? report.warning_limit : report.error_limit);
  if (!report.last_shown) {
    ++(warning ? report.warnings_not_shown : report.errors_not_shown);
    return;
  }
  keep(report, std::move(diagnostic));
}

void count_unshown(Report& report, Severity severity, std::int64_t count) {
  const bool warning = severity == Severity::kWarning;
  (warning ? report.warnings : report.errors) += count;
  (warning ? report.warnings_not_shown : report.errors_not_shown) += count;
  // Notes added after this are dropped, as their diagnostic was not shown.
  report.last_shown = false;
}

// Compares the count before the addition, hence < where add has <=: with 19 errors so far and a
// limit of 20, the next one is shown.
bool would_show(const Report& report, Severity severity) {
  if (severity == Severity::kWarning)
    return report.warnings < static_cast<std::int64_t>(report.warning_limit);
  return report.errors < static_cast<std::int64_t>(report.error_limit);
}

std::string format_diagnostic(std::string_view file, const Diagnostic& diagnostic) {
  std::string text;
  for (const std::string& from : diagnostic.included) text += "in file included from " + from + "\n";
  text += diagnostic.file.empty() ? std::string(file) : diagnostic.file;
  if (diagnostic.line > 0) text += ":" + std::to_string(diagnostic.line);
  if (diagnostic.line > 0 && diagnostic.column > 0) text += ":" + std::to_string(diagnostic.column);
  text += ": ";
  text += severity_word(diagnostic.severity);
  text += ": ";
  text += printable(diagnostic.message);  // it may quote the table's own bytes
  if (!diagnostic.name.empty()) text += " [-W" + diagnostic.name + "]";
  text += '\n';
  if (diagnostic.has_source) {
    const std::string shown = printable(diagnostic.source);
    text += "    " + shown + "\n";
    // Column 3 needs two characters of padding. A TAB in the line is repeated as a TAB, and a
    // column past the end of the line is reached with blanks.
    if (diagnostic.column > 0) {
      std::string caret = "    ";
      for (int c = 1; c < diagnostic.column; ++c)
        caret +=
            static_cast<std::size_t>(c - 1) < shown.size() && shown[c - 1] == '\t' ? '\t' : ' ';
      text += caret + "^\n";
    }
  }
  return text;
}

std::string format_report(const Report& report) {
  std::string text;
  for (const Diagnostic& diagnostic : report.shown)
    text += format_diagnostic(report.file, diagnostic);
  if (report.errors_not_shown > 0)
    text += report.file + ": " + std::to_string(report.errors_not_shown) +
            (report.errors_not_shown == 1 ? " more error" : " more errors") + " not shown\n";
  if (report.warnings_not_shown > 0)
    text += report.file + ": " + std::to_string(report.warnings_not_shown) +
            (report.warnings_not_shown == 1 ? " more warning" : " more warnings") + " not shown\n";
  return text;
}

std::string describe_character(char c) {
  if (c == '\t') return "a TAB";
  if (c == ' ') return "a blank";
  const unsigned char byte = static_cast<unsigned char>(c);
  // Bytes from 0x7F up get a code too, since one byte of a UTF-8 sequence is not a readable
  // character by itself.
  if (byte < 0x20 || byte >= 0x7F) {
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02X", byte);
    return code;
  }
  return std::string("'") + c + "'";
}

}  // namespace stf
