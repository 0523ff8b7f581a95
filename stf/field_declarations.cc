/*
 * Reads a file of field declarations and holds an image to it. load_declarations comes first: it
 * loads the file as a table in the language, then goes through the text of its sources again to
 * refuse rows and certain words, gathering these errors in one report. The two checks that take
 * its result stop at the first conflict instead, one comparing the image's size with 2^N, the
 * other its set bits with the out fields.
 */
#include "stf/field_declarations.h"

#include <set>
#include <string_view>
#include <utility>

#include "stf/command_table.h"
#include "stf/row_text.h"
#include "stf/language_loader.h"
#include "stf/text_form.h"
#include "table/language_lexer.h"
#include "table/state_line.h"

namespace stf {
namespace {

// What a line of declarations may not hold, by its first word, and why.
constexpr std::pair<std::string_view, std::string_view> kRefused[] = {
    {"default", "'default' is refused: decompile chooses the default word"},
    {"unused", "'unused' is refused: decompile chooses the addresses that hold the default"},
    {"include",
     "'include' is refused: the declarations are copied into the table made, "
     "where the included file's path would lead elsewhere"},
};

// One line is no range: 1 gives "A0, N = 1", while 8 gives "A7-A0, N = 8".
std::string lines_text(int n) {
  return (n == 1 ? std::string("A0") : "A" + std::to_string(n - 1) + "-A0") +
         ", N = " + std::to_string(n);
}

}  // namespace

Result<FieldDeclarations> load_declarations(const std::string& path) {
  Result<LoadedTable> loaded =
      load_for_command(path, Keep::kImage, "nothing written", 20, Language::kTaken);
  if (!loaded.ok()) return loaded.failure();
  FieldDeclarations declarations{loaded->language, shown_name(path)};
  // A plain table loads without failure but leaves this pointer null, so it has to be refused
  // before the pointer is used.
  if (!declarations.table)
    return trouble(declarations.name +
                   " is a plain table: --fields reads the declarations of a table in the "
                   "language (its first line 'stf 2')");
  const LanguageTable& table = *declarations.table;
  // Each refused line in the order of the files, a row by its first token.
  std::set<std::pair<int, std::int64_t>> rows;
  // Keyed by source as well as line, so that a row in an included file is not taken for the same
  // line number of another.
  for (const Row& row : table.rows) rows.insert({row.place.source, row.place.line});
  Report report;
  report.file = declarations.name;
  for (int s = 0; s < static_cast<int>(table.sources.size()); ++s) {
    const Source& source = table.sources[static_cast<std::size_t>(s)];
    // Lines count from 1. The first source starts at 2, past its 'stf 2' line; an included one is
    // read from its top.
    for (std::int64_t line = s == 0 ? 2 : 1;
         line <= static_cast<std::int64_t>(source.starts.size()); ++line) {
      // Taken for blank lines too, so lex_line must give at least one token for any text.
      const Token first = lex_line(source.line_text(line)).front();
      std::string why;
      for (const auto& [word, reason] : kRefused)
        if (first.kind == TokenKind::kName && first.text == word) why = reason;
      // A refused word keeps its own reason, so a line adds at most one error.
      if (why.empty() && rows.count({s, line}) != 0)
        why =
            "a row is refused: --fields takes declarations ('in', 'out', 'let', 'clock', "
            "'title'), and decompile writes the rows";
      if (why.empty()) continue;
      add(report,
          language_diagnostic(table, Severity::kError,
                              {s, static_cast<std::int32_t>(line), first.column}, why,
                              report.file));
    }
  }
  if (report.errors == 0) return declarations;
  // The report is already laid out as the user sees it, hence kAsIs, with the status for table
  // errors rather than trouble.
  return Failure{ExitStatus::kTableErrors,
                 format_report(report) + report.file + ": " +
                     counted(report.errors, "error", "errors") + ", nothing written\n",
                 Voice::kAsIs};
}

Result<int> declared_address_lines(const FieldDeclarations& declarations, std::size_t size,
                                   std::optional<int> asked, const std::string& name) {
  const int n = declarations.table->address_lines;
  const std::string fields = "the fields of " + declarations.name;
  // Tested before the shift below, which needs an n in range.
  if (n > kMaxAddressLines)
    return trouble(fields + " take " + lines_text(n) + ": decompile makes tables of N up to " +
                   std::to_string(kMaxAddressLines));
  if (asked && *asked != n)
    return trouble("--lines " + std::to_string(*asked) + " disagrees with " + fields +
                   ", which take " + lines_text(n));
  const std::size_t memory = std::size_t{1} << n;
  const std::string held =
      name + " holds " + counted(static_cast<std::int64_t>(size), "byte", "bytes");
  // Too small an image is refused even when --lines agrees.
  if (size < memory)
    return trouble(held + ", fewer than the " + std::to_string(memory) + " of " + fields + " (" +
                   lines_text(n) + ")");
  if (size > memory && !asked)
    return trouble(held + ", more than the " + std::to_string(memory) + " of " + fields + " (" +
                   lines_text(n) + "): declare the lines above, or --lines " + std::to_string(n) +
                   " takes the first " + std::to_string(memory) +
                   " when the rest all hold one value");
  return n;
}

Done data_lines_declared(const FieldDeclarations& declarations,
                         const std::vector<std::uint8_t>& bytes, const std::string& name) {
  // The data bits in no out field. With fields on D0 to D5 this is 0xC0, so a byte 0x41 leaves
  // stray 0x40 and is reported as D6.
  const std::uint32_t outside = ~data_lines_in_fields(*declarations.table) & 0xFF;
  const int digits = bytes.size() > 256 ? 4 : 2;
  for (std::size_t a = 0; a < bytes.size(); ++a) {
    const std::uint32_t stray = bytes[a] & outside;
    if (stray == 0) continue;
    // stray is not zero and fits in eight bits, so the search down from D7 ends at a set bit, the
    // highest one.
    int line = 7;
    while ((stray >> line & 1) == 0) --line;
    return trouble(name + " sets D" + std::to_string(line) + ", which is in no out field of " +
                   declarations.name + ": " + hex(a, digits) + " holds " + hex(bytes[a], 2) +
                   " (declare a field for it, so that the table can give it)");
  }
  return {};
}

}  // namespace stf
