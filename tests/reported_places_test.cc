// One error per place: each place of a table's lines is told once, and no two places share
// a bit, not even the end of one line and the start of the next, nor two files.
#include <gtest/gtest.h>

#include "table/reported_places.h"

namespace stf {
namespace {

TEST(ReportedPlaces, EachPlaceIsToldOnce) {
  LanguageTable table;
  for (const char* text : {"ab\ncd\r\n\nlast", "x\n"}) {
    Source source;
    set_source_text(source, std::string_view(text));
    table.sources.push_back(std::move(source));
  }
  // Every column of every line, the one past its end and 0 (the line as a whole), a line
  // past the file's end and a column far past a line's end.
  const Place places[] = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 2, 0}, {0, 2, 1},
                          {0, 2, 3}, {0, 2, 4}, {0, 3, 0}, {0, 3, 1}, {0, 4, 0}, {0, 4, 1},
                          {0, 4, 5}, {0, 5, 1}, {0, 1, 90}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2},
                          {1, 2, 1}, {7, 1, 1}};
  ReportedPlaces reported;
  for (const Place& place : places)
    EXPECT_TRUE(reported.first(table, place))
        << place.source << ":" << place.line << ":" << place.column;
  for (const Place& place : places)
    EXPECT_FALSE(reported.first(table, place))
        << place.source << ":" << place.line << ":" << place.column;
}

}  // namespace
}  // namespace stf
