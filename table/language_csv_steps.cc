/*
 * Recognises steps written as CSV and turns them into one test of the table. The check looks only
 * at the text, while the reader takes the lines of a source the table already holds. The header
 * fixes a list of symbol indexes, and each later row is matched to it by position, its numbers
 * becoming nodes that the step names by index. An error in the header ends the reading with no
 * test added; one in a row drops that row alone.
 */
#include "table/language_csv_steps.h"

#include <algorithm>
#include <vector>

#include "table/language_lexer.h"

namespace stf {

bool is_csv_steps(std::string_view text) {
  // The first two lines that hold anything: names and commas, then a number or a comma
  // (a step never starts with one), or more than one name with commas between.
  std::vector<std::vector<Token>> lines;
  while (!text.empty() && lines.size() < 2) {
    // A last line without a newline gives npos, which the min turns into the text's length.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::vector<Token> tokens = lex_line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (tokens[0].kind != TokenKind::kEnd) lines.push_back(std::move(tokens));
  }
  if (lines.empty()) return false;
  bool comma = false;
  for (const Token& token : lines[0]) {
    if (token.kind == TokenKind::kEnd) break;
    if (token.is(",")) {
      comma = true;
    } else if (token.kind != TokenKind::kName) {
      return false;
    }
  }
  // A comma in the first line settles it. A lone name needs the second line: `timer` then `5` is
  // CSV, `timer` with nothing after it is not.
  return comma ||
         (lines.size() == 2 && (lines[1][0].kind == TokenKind::kNumber || lines[1][0].is(",")));
}

void read_csv_steps(LanguageTable& table, int source, const std::string& name) {
  TableTest test;
  test.name = name;
  test.place = {source, 1, 0};
  std::vector<int> columns;  // per column, its in field
  bool header = true;
  const std::int64_t lines =
      static_cast<std::int64_t>(table.sources[static_cast<std::size_t>(source)].starts.size());
  for (std::int32_t line = 1; line <= lines; ++line) {
    const std::vector<Token> tokens =
        lex_line(table.sources[static_cast<std::size_t>(source)].line_text(line));
    if (tokens[0].kind == TokenKind::kEnd) continue;
    // A kBad token carries its own message in its text, which takes the place of the caller's.
    const auto error = [&](const Token& token, std::string message) {
      language_error(table, {source, line, token.column},
                     token.kind == TokenKind::kBad ? token.text : std::move(message));
    };
    if (header) {
      header = false;
      // Names stand at even places, commas at odd ones. tokens[i + 1] exists because a cell that
      // passed is a name, so at least the kEnd token follows it.
      for (std::size_t i = 0; tokens[i].kind != TokenKind::kEnd; i += 2) {
        const Token& cell = tokens[i];
        int symbol = -1;  // a loop's name may be a field's too: the field is meant
        for (std::size_t k = 0; k < table.symbols.size() && cell.kind == TokenKind::kName; ++k)
          if (table.symbols[k].kind == SymbolKind::kInField && table.symbols[k].name == cell.text)
            symbol = static_cast<int>(k);
        if (symbol < 0) {
          error(cell, "expected the name of an in field, found " + shown(cell));
          return;
        }
        for (int other : columns)
          if (other == symbol) {
            error(cell, "'" + cell.text + "' is a column twice");
            return;
          }
        columns.push_back(symbol);
        const Token& after = tokens[i + 1];
        if (after.kind == TokenKind::kEnd) break;
        if (!after.is(",")) {
          error(after, "expected ',' between the names, found " + shown(after));
          return;
        }
      }
      continue;
    }
    TestItem step;
    step.kind = TestItem::Kind::kStep;
    step.place = {source, line, tokens[0].column};
    // The cells between the commas: each empty (the value kept) or one number.
    std::vector<std::vector<const Token*>> cells(1);
    std::vector<const Token*> commas;
    for (const Token& token : tokens) {
      if (token.kind == TokenKind::kEnd) break;
      if (token.is(",")) {
        cells.emplace_back();
        commas.push_back(&token);
      } else {
        cells.back().push_back(&token);
      }
    }
    bool sound = true;
    if (cells.size() > columns.size()) {
      // More cells than columns means at least as many commas as columns, and a header that passed
      // has a name, so the index holds: with two columns, `1,2,3` is reported at the second comma.
      // Shorter rows pass and leave the remaining columns unset.
      error(*commas[columns.size() - 1], "the row has more cells than the header has names (" +
                                             std::to_string(columns.size()) + ")");
      sound = false;
    }
    for (std::size_t c = 0; c < cells.size() && sound; ++c) {
      if (cells[c].empty()) continue;
      const Token& cell = *cells[c].front();
      if (cells[c].size() > 1 || cell.kind != TokenKind::kNumber || cell.pattern) {
        // In `5 6` the second token is at fault, in `x 6` the first.
        error(cells[c].size() > 1 && cell.kind == TokenKind::kNumber ? *cells[c][1] : cell,
              "expected a number in the cell, found " +
                  shown(cells[c].size() > 1 && cell.kind == TokenKind::kNumber ? *cells[c][1]
                                                                               : cell));
        sound = false;
        break;
      }
      table.nodes.push_back(
          number_node(static_cast<std::int64_t>(cell.value), {source, line, cell.column}));
      step.sets.push_back(
          {columns[c], static_cast<int>(table.nodes.size()) - 1, {source, line, cell.column}});
    }
    // A row of commas alone still makes a step, one that sets nothing.
    if (sound) test.items.push_back(std::move(step));
  }
  table.tests.push_back(std::move(test));
}

}  // namespace stf
