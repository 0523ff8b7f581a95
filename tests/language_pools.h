// A table in the language as the reader left it, every entry of every pool as text, so
// that two readings can be compared whole: the fast road of rows against the general one
// (language_roads_test and the language fuzz target).
#pragma once

#include <string>

#include "table/language_table.h"

namespace stf::testing {

/// Every row, condition, value, assignment, node, symbol and diagnostic of `table`, a
/// line each, with their places.
[[nodiscard]] inline std::string pools_text(const LanguageTable& table) {
  std::string text;
  const auto n = [&text](long long v) { text += ' ' + std::to_string(v); };
  const auto at = [&](const Place& p) {
    n(p.source);
    n(p.line);
    n(p.column);
  };
  const auto conditions = [&](const Conditions& c) {
    n(c.first);
    n(c.count);
    n(c.guard);
    at(c.place);
  };
  for (const Row& row : table.rows) {
    text += "\nrow";
    conditions(row.conditions);
    n(row.first_assignment);
    n(row.assignment_count);
    at(row.place);
  }
  for (const Condition& c : table.conditions) {
    text += "\ncondition";
    n(c.symbol);
    n(c.line);
    n(c.first_value);
    n(c.value_count);
    at(c.place);
    n(static_cast<int>(c.kind));
    n(c.bit);
  }
  for (const ValueSpec& v : table.values) {
    text += "\nvalue";
    n(static_cast<long long>(v.care));
    n(static_cast<long long>(v.ones));
    n(v.low);
    n(v.high);
    at(v.place);
    n(v.high_column);
    n(v.digits);
    n(static_cast<int>(v.kind));
  }
  for (const auto* pool : {&table.assignments, &table.default_word})
    for (const Assignment& a : *pool) {
      text += pool == &table.assignments ? "\nassignment" : "\ndefault";
      n(a.symbol);
      n(a.expression);
      at(a.place);
    }
  for (const Node& node : table.nodes) {
    text += "\nnode";
    at(node.place);
    n(static_cast<int>(node.kind));
    n(static_cast<int>(node.op));
    n(node.depth);
    n(node.a);
    n(node.b);
  }
  for (const Conditions& c : table.unused) {
    text += "\nunused";
    conditions(c);
  }
  for (const Symbol& s : table.symbols) {
    text += "\nsymbol " + s.name;
    n(static_cast<int>(s.kind));
    n(s.expression);
    for (int e : s.elements) n(e);
  }
  for (const LanguageDiagnostic& d : table.diagnostics) {
    text += d.note ? "\nnote" : "\nerror";
    at(d.place);
    text += ' ' + d.message;
  }
  n(table.errors);
  n(static_cast<long long>(table.tests.size()));
  return text;
}

}  // namespace stf::testing
