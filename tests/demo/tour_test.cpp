// The whole tour driven by scripted keys on the in-memory screen: what each
// stage shows, and what it leaves on disk. The full tour compares the screen
// of every stage with a golden text file in tests/demo/golden/; after a
// deliberate change to the screens, write them again with
//   ORVANE_UPDATE_GOLDEN=1 build/tests/demo/demo_test --gtest_filter='*FullTour*'
// and read the diff before committing it. Runs that fail the engine on
// purpose are in tests/robustness/tour_fault_test.cpp.
#include "tour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "temp_dir.h"
#include "tour_script.h"

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;
using orvane::testing::TempDirTest;
using orvane::testing::ReadFile;

constexpr Colour kOnBlue{kWhite, kBlue};
constexpr Colour kBrightOnBlue{kBrightWhite, kBlue};
constexpr Colour kBrightOnBlack{kBrightWhite, kBlack};
constexpr Colour kReverse{kBlack, kWhite};

const std::string kDefaultListing = "STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone";

// The sample records as the tour stores them, deletion flag first.
const std::vector<std::string> kRecords = {
    " MARGARETHOLLOWAY    14 BIRCHWOOD LANE    SPRINGDALE   AR 72764 (479)555-0131",
    " DENNIS  ABERNATHY   902 QUARRY ROAD      MILLBROOK    NY 12545 (845)555-0178",
    " ROSALINDVOSS        3310 ELM STREET      ASHLAND      OR 97520 (541)555-0112",
    " CALVIN  PETTIGREW   77 HARBOR VIEW DRIVE BRIDGEPORT   CT 06604 (203)555-0164",
    " EUNICE  DRAKE       5 MILL POND COURT    CEDAR RAPIDS IA 52402 (319)555-0195",
    " THEODOREMARCHETTI   1208 SUNSET BOULEVARDTUCSON       AZ 85701 (520)555-0123",
    " AGNES   BRIGHTWATER 460 CANAL STREET     LOWELL       MA 01852 (978)555-0149",
};
const std::vector<std::string> kNewEntries = {"LUCILLE", "BANNERMAN", "88 ORCHARD WAY", "DOVER",
                                              "DE",      "19901",     "(302)555-0110"};
const std::string kNewRecord =
    " LUCILLE BANNERMAN   88 ORCHARD WAY       DOVER        DE 19901 (302)555-0110";

// The screen of one wait as golden text: the 25 rows (as UTF-8) between
// bars, then every cell's colour as a letter, then what each letter means.
// The date the tour stamps its files with is masked by ExpectGolden.
std::string GoldenText(const ScreenGrid& grid) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) text += "|" + Cp437ToUtf8(grid.Text(row)) + "|\n";
  text += "colours:\n";
  std::vector<Colour> legend;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Colour colour = grid.At(row, column).colour;
      size_t letter = 0;
      while (letter < legend.size() && !(legend[letter] == colour)) ++letter;
      if (letter == legend.size()) legend.push_back(colour);
      text += static_cast<char>('a' + letter);
    }
    text += "\n";
  }
  for (size_t letter = 0; letter < legend.size(); ++letter) {
    text += std::string(1, static_cast<char>('a' + letter)) + " = " +
            std::to_string(legend[letter].foreground) + " on " +
            std::to_string(legend[letter].background) + "\n";
  }
  return text;
}

// Today's date as the tour shows a file's last update.
std::string TodayText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return text;
}

// `text` with each of `days` (the dates the run may have stamped, should it
// pass midnight) written as MM/DD/YY.
std::string WithoutDays(std::string text, const std::vector<std::string>& days) {
  for (const std::string& day : days) {
    for (size_t at = text.find(day); at != std::string::npos; at = text.find(day, at)) {
      text.replace(at, day.size(), "MM/DD/YY");
    }
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines in which two golden texts differ, each with its number: empty
// when they are the same.
std::string LineDiff(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  std::string diff;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(no line)";
    const std::string g = i < got.size() ? got[i] : "(no line)";
    if (w != g) diff += "line " + std::to_string(i + 1) + "\n  golden: " + w + "\n  shown:  " + g + "\n";
  }
  return diff;
}

// Compares `grid` with golden file `name`, or writes the file when
// ORVANE_UPDATE_GOLDEN is set.
void ExpectGolden(const std::string& name, const ScreenGrid& grid,
                  const std::vector<std::string>& days) {
  const std::filesystem::path path = std::filesystem::path(ORVANE_DEMO_GOLDEN) / (name + ".txt");
  const std::string actual = WithoutDays(GoldenText(grid), days);
  if (std::getenv("ORVANE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  const std::string diff = LineDiff(expected.str(), actual);
  EXPECT_TRUE(diff.empty()) << "screen " << name << " differs from " << path << ":\n"
                            << diff << "(write it again as the first comment says if meant)";
}

class TourTest : public TourScript<TempDirTest> {
 protected:
  // Rows 9 on of a listing in index order of `records` (1-based numbers).
  void ExpectRecordListing(size_t wait, const std::vector<int>& order, int marked = 0) {
    for (size_t i = 0; i < order.size(); ++i) {
      const int row = 9 + static_cast<int>(i);
      const int record = order[i];
      const std::string& text = record == 8 ? kNewRecord : kRecords[record - 1];
      EXPECT_EQ(Row(wait, row), (" " + std::to_string(record) + "." + text).substr(0, 80))
          << "row " << row;
      EXPECT_EQ(ColourAt(wait, row, 5), record == marked ? kBrightOnBlue : kOnBlue) << row;
    }
  }

};

TEST_F(TourTest, FullTourOnLastNamesWithAKeyChange) {
  struct Stage {
    const char* name;
    size_t wait;
  };
  std::vector<Stage> stages;
  stages.push_back({"00_title", Key()});
  stages.push_back({"01_introduction", Key()});
  stages.push_back({"02_natural_order", Key()});
  stages.push_back({"03_fields", Key()});
  stages.push_back({"04_key_prompt", Line("LNAME")});
  stages.push_back({"05_indexed", Key()});
  const std::vector<size_t> entry = Lines(kNewEntries);
  stages.push_back({"06_new_record", entry[0]});
  stages.push_back({"07_new_record_first_field", entry[1]});
  stages.push_back({"08_new_key", Key()});
  stages.push_back({"09_find_prompt", Line("MAR")});
  const std::vector<size_t> edit = Lines({"", "AARON", "", "", "", "", ""});
  stages.push_back({"10_edit", edit[0]});
  stages.push_back({"11_edited", Key()});
  stages.push_back({"12_keys_updated", Key()});
  stages.push_back({"13_expression_prompt", Line("")});
  stages.push_back({"14_listing", Key()});
  stages.push_back({"15_closing", Key()});
  stages.push_back({"16_deleted", Key()});
  stages.push_back({"17_thanks", Key()});

  const std::string day_before = TodayText();
  EXPECT_EQ(Run().ending, TourEnding::kFinished);
  EXPECT_EQ(screen_.KeysLeft(), 0u);
  for (const Stage& stage : stages) {
    ExpectGolden(stage.name, shots_.at(stage.wait), {day_before, TodayText()});
  }

  EXPECT_TRUE(fs::is_empty(dir()));
  EXPECT_EQ(screen_.Text(1), std::string(80, ' '));
}

TEST_F(TourTest, RefusedKeysAFailedFindAndAnUnchangedKey) {
  for (int i = 0; i < 4; ++i) Key();
  const size_t unknown = Line("NOSUCH");
  const size_t empty = Line("");
  Line("fname+lname");
  const size_t indexed = Key();
  Lines({"BARTHOLOMEW", "QUINCE", "", "", "", "", ""});
  Key();
  const size_t not_found = Line("ZZZ");
  Line(std::string(21, 'A'));  // longer than the key: the search fails and stage 7 goes on
  const std::vector<size_t> edit = Lines({"", "", "", "", "", "", ""});
  const size_t edited = Key();
  const size_t keys = Key();

  EXPECT_EQ(Run().ending, TourEnding::kInputEnded);

  EXPECT_EQ(Row(unknown + 7, 19, 18, 43), "NOSUCH  cannot be used to build Index keys.");
  EXPECT_EQ(ColourAt(unknown + 7, 19, 18), kReverse);
  EXPECT_EQ(ColourAt(unknown + 7, 19, 24), kReverse);
  EXPECT_EQ(ColourAt(unknown + 7, 19, 25), kBrightOnBlack);
  EXPECT_EQ(Row(empty + 1, 19, 18, 37), "  cannot be used to build Index keys.");
  EXPECT_EQ(ColourAt(empty + 1, 19, 18), kReverse);
  EXPECT_EQ(Row(empty + 1, 18, 18, 42), "Enter a Field Name to use as an Index Key:");

  EXPECT_EQ(Row(indexed, 7, 18, 46), "Here is the file indexed in fname+lname order.");
  ExpectRecordListing(indexed, {7, 4, 2, 5, 1, 3, 6});

  EXPECT_EQ(Row(not_found + 4, 19, 18, 23), "Matching Key Not Found ");

  // The failed search leaves record 8, the one just added, with its entry cut
  // to the field.
  EXPECT_EQ(Row(edit[0], 9, 18, 19), "FNAME\xF9\xF9\xF9\xF9\xF9:BARTHOLO");
  EXPECT_EQ(Row(edit[0], 10, 18, 23), "LNAME\xF9\xF9\xF9\xF9\xF9:QUINCE      ");
  EXPECT_EQ(Row(edit[0], 7, 18, 62),
            "The First Record found using " + std::string(21, 'A') + " as an index");
  EXPECT_EQ(Row(edit[0], 8, 1, 4), "key.");  // the heading runs on past column 80

  EXPECT_EQ(Row(edited, 9, 1, 20), " 7. AGNES   BRIGHTWA");
  EXPECT_EQ(Row(edited, 10, 1, 20), " 8. BARTHOLOQUINCE  ");
  EXPECT_EQ(ColourAt(edited, 10, 5), kBrightOnBlue);
  EXPECT_EQ(Row(keys, 7, 15, 43), "    But the Index Key didn't need updating.");
  EXPECT_EQ(Row(keys, 10, 1, 13), "this is it \xCD\x10");

  // The tour stopped at stage 11; its files were closed with all 8 records.
  const auto table = ReadFile(dir() / "ADDRDBF@.DMO");
  ASSERT_GT(table.size(), 8u);
  EXPECT_EQ(table[4], 8);
  EXPECT_TRUE(fs::exists(dir() / "ADDRNDX@.DMO"));
}

TEST_F(TourTest, ListingEntryIsPrefixedOrReplacedByTheDefault) {
  struct Case {
    std::string entry;
    std::string heading;
    std::string first_row;  // at row 9
  };
  const std::vector<Case> cases = {
      {"", "Listing: " + kDefaultListing,
       std::string(19, ' ') + " 2 Name: Dennis   Abernathy   (845)555-0178"},
      {"lname+", "Listing: " + kDefaultListing,
       std::string(19, ' ') + " 2 Name: Dennis   Abernathy   (845)555-0178"},
      {"lname", "Listing: STR$(recno()) +'.'+lname",
       std::string(33, ' ') + " 2.ABERNATHY   "},
      {"zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip",
       "Listing: STR$(recno()) +'.'+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip+zip",
       " 2.12545 12545 12545 12545 12545 12545 12545 12545 12545 12545 12545 12545 12545"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    for (int i = 0; i < 4; ++i) Key();
    Line("LNAME");
    Key();
    Lines(kNewEntries);
    Key();
    Line("V");
    Lines({"", "", "", "", "", "", ""});
    Key();
    Key();
    Line(c.entry);
    const size_t listing = Key();
    EXPECT_EQ(Run().ending, TourEnding::kInputEnded);
    const std::string heading = Row(listing, 7, 12, 80 - 11);
    EXPECT_EQ(heading.substr(0, std::min(heading.size(), c.heading.size())),
              c.heading.substr(0, heading.size()));
    EXPECT_EQ(Row(listing, 9).substr(0, c.first_row.size()), c.first_row);
    NewScreen();
  }
}

TEST_F(TourTest, KeyThatFailsOnTheBlankRecordBuildsNoIndexAndTheTourGoesOn) {
  for (int i = 0; i < 4; ++i) Key();
  Line("1/0");
  const size_t listing = Key();
  Lines({"A", "", "", "", "", "", ""});
  const size_t keys = Key();

  EXPECT_EQ(Run().ending, TourEnding::kInputEnded);
  // No index: the listing says so once and lists nothing, the key list is empty.
  EXPECT_EQ(Row(listing, 23, 1, 58), "CALLS: OpenNDX(), CompEXP(), EvalEXP(), GetREC(), AddKEY()");
  int said = 0;
  for (int row = 1; row <= 25; ++row) said += Row(listing, row).find("Error in GetKEY 104 ") != std::string::npos;
  EXPECT_EQ(said, 1);
  EXPECT_EQ(Row(keys, 9), std::string(80, ' '));
  EXPECT_FALSE(fs::exists(dir() / "ADDRNDX@.DMO"));
  EXPECT_TRUE(fs::exists(dir() / "ADDRDBF@.DMO"));
}

TEST_F(TourTest, StageOneReplacesFilesLeftFromAnEarlierRun) {
  orvane::testing::WriteFile(dir() / "ADDRDBF@.DMO", orvane::testing::ToBytes("old bytes"));
  orvane::testing::WriteFile(dir() / "ADDRNDX@.DMO", orvane::testing::ToBytes("old bytes"));
  for (int i = 0; i < 4; ++i) Key();
  Line("LNAME");
  const size_t indexed = Key();
  EXPECT_EQ(Run().ending, TourEnding::kInputEnded);
  ExpectRecordListing(indexed, {2, 7, 5, 1, 6, 4, 3});
}

}  // namespace
}  // namespace orvane::demo
