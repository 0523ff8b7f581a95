// The two roads of a row, the fast one straight from the characters and the general one
// through tokens, agree: the same entries in every pool of the table, the same problems
// at the same places, for random rows of every shape and for rows broken at each of
// their characters, where the fast road must give the line up.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/language_parser.h"
#include "tests/language_pools.h"

namespace stf::testing {
namespace {

const std::string kHead =
    "stf 2\nin a A3-A0\nin b A4\nin c A7-A5\nout x D7-D0\nout !z D8\nout w D9-D9\n"
    "let K = 3\nlet L = [1, 2, 3]\n";

// The readings of `text` (at `path`, for its includes) by every road, by the fast road and
// the general one, and by the general one alone, each as the text of its pools.
void expect_roads_agree(const std::string& text, const std::string& path = "T.stf") {
  const std::string all = pools_text(parse_language(path, "T.stf", text, RowRoads::kAll));
  const std::string fast =
      pools_text(parse_language(path, "T.stf", text, RowRoads::kFastAndGeneral));
  const std::string general =
      pools_text(parse_language(path, "T.stf", text, RowRoads::kGeneralOnly));
  EXPECT_EQ(fast, general) << text;
  EXPECT_EQ(all, general) << text;
}

// Pieces of rows: the fast road's shapes and the general road's alone, sound and not.
const std::vector<std::string> kConditions = {
    "*", "a=5", "a = 5", "a=2..9", "a= 9 ..2", "a=0b1X0X", "a=0b10", "a=0x3", "a=0xF..0x1",
    "b", "!b", "! b", "w", "c={1,2}", "a=K", "a=1..K", "A9=1", "c=7", "c=8", "x=1", "a",
    "!a", "q=1", "a=12ab", "a=0b1X..3", "a=99999999999999999999", "K", "a=\t3", "c={1, 2..3, 0b1X}", "a={K,1..K}", "a={}", "a={1,}", "a={1", "a=K..",
    "a=L", "a=b", "a=123456789012345678", "a=9999999999999999999", "a=007..0012",
    "c=1..2 ", "a=3 ..4", "b ,", "!\tb", "a=1..2..3", "a=1.2", "a=5_"};
const std::vector<std::string> kGuards = {"",        "",          "",        " if a>2",
                                          " if b",   " if L[a]",  " if",     " if a ? b : c",
                                          " if (a",  " if min(a, c) < 2", " ifb", " if x"};
const std::vector<std::string> kAssignments = {
    "x=5", "x = a+1", "x=(a*3)%7", "x=-a", "x=~a&255", "x=!a", "x=!(a==2)", "x=L[1]",
    "x=a?1:2", "x=min(a,2)", "z", "x=0b101", "x=0x1F", "x=K<<1", "x=a!=1", "x==1", "w=1",
    "x=a - - 2", "x=a/0", "x=1+2*3-4", "x=a-2*3", "x=c-a%3+b<<1", "x=(1+2)*(3-a)", "x=a>=2||b&&c", "x=c^a|b", "x=a b",
    "x=1 +", "x=(1", "y=1", "x=0b1X", "x=300", "x=K+L", "x=abs(a)", "x=a>>1<<2",
    "x=max(a,b,c)", "x=min(a)", "x=abs(a,b)", "x=L[a]+L[b]", "x=a?b?1:2:3", "x=a?b:c?1:2",
    "x=msb(a)|popcount(c)", "x=L", "x=L[1", "x=a[1]", "x=abs a", "x=max(1,2)", "x=L[-1]",
    "x=a%9*7", "x=7*a%9", "x=K+a*2<<c|1", "x=2*3+a", "x=a+2*3", "x=8/0+a", "x=a+8%0",
    "x=9999999999999999999", "x=123456789012345678*a", "x=a<b==c", "x=a !=b", "x=a<=K>=1",
    "x=a&&b||c", "x=a+ +1", "x=a?", "x=c a", "x=a==", "x=104 "};
const std::vector<std::string> kBetween = {" ", "  ", ", ", ",", "\t", " ,"};

TEST(LanguageRoads, RandomRowsReadAlike) {
  std::mt19937 random(20261223);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  for (int table = 0; table < 300; ++table) {
    std::string text = kHead;
    for (int row = 0; row < 12; ++row) {
      std::string line;
      const int conditions = 1 + static_cast<int>(random() % 3);
      for (int c = 0; c < conditions; ++c) line += (c ? pick(kBetween) : "") + pick(kConditions);
      line += pick(kGuards) + (random() % 2 ? " : " : ":");
      const int assignments = static_cast<int>(random() % 3);
      for (int a = 0; a < assignments; ++a) line += (a ? pick(kBetween) : "") + pick(kAssignments);
      if (random() % 4 == 0) line += "  # a comment";
      text += line + "\n";
    }
    expect_roads_agree(text);
  }
}

TEST(LanguageRoads, RowsBrokenAtEveryCharacter) {
  const std::vector<std::string> rows = {
      "a=2..9, b : x=(a*3)%7, z   # why",
      "!b a=0b1X0X\tc=7:x=-a+K w=1",
      "* : x=a>=2||b&&c, w",
      "a = 0x3 .. 0xF b: x=~a&255",
      "let Q = [1, a+2, K?3:4]  # a list",
      "let R = (K+1)*L[2]",
      "a=13..14 c=3..3:x=104",
      "a=17:x=a%9*7+K, z",
  };
  const std::vector<std::string> intruders = {"@", "(", ")", "?", "{", "#", "=", ",", ":",
                                              ".", "!", "q", "9", " ", "\"", "[", "0x", "-",
                                              "K", "*", "if ", "<", "\r"};
  for (const std::string& row : rows) {
    expect_roads_agree(kHead + row + "\n");
    for (std::size_t at = 0; at <= row.size(); ++at) {
      expect_roads_agree(kHead + row.substr(0, at) + "\n");
      for (const std::string& intruder : intruders) {
        expect_roads_agree(kHead + row.substr(0, at) + intruder + row.substr(at) + "\n");
        if (at < row.size())
          expect_roads_agree(kHead + row.substr(0, at) + intruder + row.substr(at + 1) + "\n");
      }
    }
  }
}

// What the fast road cannot see from its line alone (a test block, the first line of an
// included file, a constant nested nearly too deeply to use) and names it must not take.
TEST(LanguageRoads, LinesTheGeneralRoadKeeps) {
  std::string deep = "1";
  for (int k = 0; k < 198; ++k) deep = "(" + deep + "+a)";
  const std::vector<std::string> tables = {
      kHead + "test \"t\"\na=1 -> x=1\nend\na=1: x=2\n",
      kHead + "let D = " + deep + "\nlet E = D\na=1: x=D\na=1: x=D+1\na=1: x=-D\n" +
          "a=1: x=D+1+2\na=D: x=1\na=E: x=1\na={1,E}: x=1\na=1..E: x=1\nlet M = [D]\n" +
          "a=1: x=M[0]\na=1: x=M[0]+1\na=1: x=-M[0]\na=1: x=abs(M[0])\n",
      kHead + "if a : x=1\n*if a : x=1\n",
      kHead + "let in = 3\nlet A3 = 1\nlet D0 = 1\nlet abs = 2\nlet K = 4\nlet Z = Z\nlet = 3\n" +
          "let x = 1\nlet Y = [\nlet V = []\nlet W = [1,]\nlet U = 1 2\nlet T = a\nlet S = x\n" +
          "let letter = 1\nlet\n",
      kHead + "a=1: x=" + std::string(250, '(') + "1" + std::string(250, ')') + "\n",
      kHead + "a=1: x=" + std::string(250, '-') + "1\n",
  };
  for (const std::string& text : tables) expect_roads_agree(text);
}

// Names remembered at a place of a row are only found again whole: rows that name, at the
// same places, names that begin with each other's characters, or that come after a new
// name was declared.
TEST(LanguageRoads, NamesAtTheSamePlacesReadAlike) {
  const std::string head =
      "stf 2\nin s A1-A0\nin st A3-A2\nin state A5-A4\nin sb A6\nout o D2-D0\nout y D3\n"
      "out ok D7-D4\n"
      "let K = 1\nlet KK = 2\n";
  const std::vector<std::string> rows = {
      "s=1 : o=s+K",     "st=2 : ok=st+KK", "state=3 : o=state", "s=1 st=2 : o=K ok=KK",
      "st=1 s=2 : ok=KK o=K", "s=K st=KK..3 : o=1", "s=KK st=K : ok=state*s", "sb : o=1",
      "sbx : o=1",       "s=1 : okay=1",    "s=1 : o=Kx",       "s=Ka : o=1",
      "sb st=1 : o",     "s=1 : o=KK+K*KK", "let Q = 3",         "s=Q : o=Q+s",
      "st=Q : ok=Q",     "s=1 : o=Q",       "sb : y",           "sbst=1 : o=1",
      "s=1 : yok=1",     "sb st=2 : y ok=1", "s=1 : y o=sbs"};
  std::mt19937 random(20261224);
  for (int table = 0; table < 100; ++table) {
    std::string text = head;
    for (int row = 0; row < 20; ++row) text += rows[random() % rows.size()] + "\n";
    expect_roads_agree(text);
  }
}

// Rows of an included file are placed in it; its first line is read whole.
TEST(LanguageRoads, IncludedFilesReadAlike) {
  char name[] = "/tmp/stf-roads-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::string dir = name;
  std::ofstream(dir + "/I.stf") << "a=1: x=2\n  b , c=3 : x=a+1 # here\nstf 2\nlet Q = [a, 2]\n";
  std::ofstream(dir + "/J.stf") << "stf 2\na=2: x=Q[1]\n";
  expect_roads_agree(kHead + "include \"I.stf\"\na=3 : x=Q[0]\ninclude \"J.stf\"\nb: w=1\n",
                     dir + "/T.stf");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace stf::testing
