// The whole tour driven by scripted keys on the in-memory screen: what each
// stage shows at its rows, columns and colours, and what it leaves on disk.
#include "demo/tour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/memory_screen.h"
#include "demo/screen_grid.h"
#include "engine/platform/dos_faults.h"
#include "tests/support/engine_fixture.h"

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;
using orvane::testing::EngineTest;
using orvane::testing::ReadFile;

constexpr Colour kOnBlue{kWhite, kBlue};
constexpr Colour kBrightOnBlue{kBrightWhite, kBlue};
constexpr Colour kBrightOnBlack{kBrightWhite, kBlack};
constexpr Colour kReverse{kBlack, kWhite};
constexpr Colour kMarkColour{kBrightWhite, kWhite};

const std::string kSuffix = " points to \xCD\x10  ";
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

// A row of a key list for a 12-character key: key, suffix and record number,
// centred from column 28.
std::string KeyLine(const std::string& key, int record) {
  const std::string text = key + kSuffix + " " + std::to_string(record) + " ";
  std::string line(80, ' ');
  line.replace(27, text.size(), text);
  return line;
}

class TourTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    NewScreen();
  }
  void TearDown() override {
    dos::ClearFaults();
    EngineTest::TearDown();
  }

  // A fresh screen with no keys, recording what it shows at every wait.
  void NewScreen() {
    screen_ = MemoryScreen();
    shots_.clear();
    typed_ = 0;
    screen_.Observe([this](const MemoryScreen& screen, size_t taken) {
      if (shots_.size() <= taken) shots_.resize(taken + 1);
      shots_[taken] = screen.grid();
    });
  }

  // Scripts one key for a wait; returns the wait's number, by which the
  // screen shown while waiting can be looked at.
  size_t Key() {
    screen_.Type(" ");
    return typed_++;
  }
  // Scripts an entry ended by Enter; returns the number of the wait for its
  // first key (the screen with the prompt) .
  size_t Line(const std::string& text) {
    screen_.Type(text + "\r");
    const size_t first = typed_;
    typed_ += text.size() + 1;
    return first;
  }
  std::vector<size_t> Lines(const std::vector<std::string>& entries) {
    std::vector<size_t> waits;
    for (const std::string& entry : entries) waits.push_back(Line(entry));
    return waits;
  }

  TourResult Run() {
    CommandShell shell;
    return RunTour(screen_, shell);
  }

  std::string Row(size_t wait, int row, int column = 1, size_t length = 80) const {
    return shots_.at(wait).Text(row).substr(static_cast<size_t>(column - 1), length);
  }
  Colour ColourAt(size_t wait, int row, int column) const {
    return shots_.at(wait).At(row, column).colour;
  }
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

  MemoryScreen screen_;
  std::vector<ScreenGrid> shots_;
  size_t typed_ = 0;
};

TEST_F(TourTest, FullTourOnLastNamesWithAKeyChange) {
  const size_t title = Key();
  const size_t intro = Key();
  const size_t natural = Key();
  const size_t fields = Key();
  const size_t key_prompt = Line("LNAME");
  const size_t indexed = Key();
  const std::vector<size_t> entry = Lines(kNewEntries);
  const size_t new_key = Key();
  const size_t find = Line("MAR");
  const std::vector<size_t> edit = Lines({"", "AARON", "", "", "", "", ""});
  const size_t edited = Key();
  const size_t keys = Key();
  const size_t expression = Line("");
  const size_t listing = Key();
  const size_t closing = Key();
  const size_t deleted = Key();
  const size_t thanks = Key();

  EXPECT_EQ(Run().ending, TourEnding::kFinished);
  EXPECT_EQ(screen_.KeysLeft(), 0u);

  // Title screen.
  EXPECT_EQ(Row(title, 1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(Row(title, 12, 1, 1), "\xBA");
  EXPECT_EQ(Row(title, 12, 80, 1), "\xBA");
  EXPECT_EQ(Row(title, 24), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(Row(title, 3, 9, 5), "\xDB\xDB\xDB\xDB\xDB");
  EXPECT_EQ(Row(title, 3, 75, 2), "TM");
  EXPECT_EQ(Row(title, 15, 29, 20), "    DATABASE LIBRARY");
  EXPECT_EQ(Row(title, 16, 29, 24), "For Microsoft QuickBASIC");
  EXPECT_EQ(Row(title, 18, 21, 42), "DEMONSTRATION OF FILE ACCESS LIBRARY CALLS");
  EXPECT_EQ(Row(title, 20, 32, 17), "September 1, 1988");
  EXPECT_EQ(ColourAt(title, 18, 21), kBrightOnBlue);
  EXPECT_EQ(Row(title, 25, 45, 28), "Press any key to continue...");
  EXPECT_EQ(ColourAt(title, 25, 45), kOnBlue);

  // Panel 0: the status screen with nothing in it yet, and the introduction.
  EXPECT_EQ(Row(intro, 1, 1, 24), std::string(24, '\xB1'));
  EXPECT_EQ(Row(intro, 1, 25, 31), " DEMONSTRATION OF Orvane CALLS ");
  EXPECT_EQ(ColourAt(intro, 1, 25), kReverse);
  EXPECT_EQ(Row(intro, 3), "DATA  FILE:DBF                RECORD LENGTH:        0       LAST UPDATE:        ");
  EXPECT_EQ(Row(intro, 4), "INDEX FILE:NDX                TOTAL RECORDS:        0       DATA FIELDS:       0");
  EXPECT_EQ(Row(intro, 5), std::string(80, '\xC4'));
  EXPECT_EQ(Row(intro, 6), std::string(18, ' ') + std::string(9, '\xC4') + "Introduction to Orvane" +
                               std::string(13, '\xC4') + std::string(18, ' '));
  EXPECT_EQ(ColourAt(intro, 6, 1), kBrightOnBlack);
  EXPECT_EQ(Row(intro, 8, 1, 78),
            "  This program uses a simple database and index to demonstrate Orvane's calls.");
  EXPECT_EQ(Row(intro, 16, 1, 59), "  more useful tasks than shown in this brief demonstration.");
  EXPECT_EQ(Row(intro, 17, 18, 44), std::string(44, '\xC4'));
  EXPECT_EQ(Row(intro, 18, 25, 28), "Press any key to continue...");
  EXPECT_EQ(ColourAt(intro, 18, 25), (Colour{kWhite, kBlack}));
  EXPECT_EQ(Row(intro, 20), std::string(80, '\xCD'));
  EXPECT_EQ(Row(intro, 21), std::string(80, ' '));
  EXPECT_EQ(Row(intro, 22, 1, 71),
            "In this area we will describe more about what Orvane is doing, and list");
  EXPECT_EQ(ColourAt(intro, 22, 1), kBrightOnBlack);

  // Stage 1: the records in natural order.
  EXPECT_EQ(Row(natural, 7, 14, 54), "Here is the file in its natural (record number) order.");
  EXPECT_EQ(ColourAt(natural, 7, 46), kReverse);
  EXPECT_EQ(ColourAt(natural, 7, 61), kBrightOnBlack);
  ExpectRecordListing(natural, {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(Row(natural, 23, 1, 52), "CALLS: OpenDBF(), DefineSTR(), CommitSTR(), PutREC()");

  // Stage 2: the header as stored, and the fields.
  EXPECT_EQ(Row(fields, 3), "DATA  FILE:ADDRDBF@.DBF       RECORD LENGTH:       77       LAST UPDATE:03/05/26");
  EXPECT_EQ(Row(fields, 4), "INDEX FILE:ADDRNDX@.NDX       TOTAL RECORDS:        7       DATA FIELDS:       7");
  EXPECT_EQ(ColourAt(fields, 3, 12), kBrightOnBlue);
  EXPECT_EQ(Row(fields, 7, 18, 39), " Field #  Field Name    Type     Length");
  EXPECT_EQ(Row(fields, 9, 23, 31), "  1. FNAME       Character    8");
  EXPECT_EQ(Row(fields, 11, 23, 31), "  3. ADDRESS     Character   21");
  EXPECT_EQ(Row(fields, 15, 23, 31), "  7. PHONE       Character   13");
  EXPECT_EQ(ColourAt(fields, 9, 28), kBrightOnBlue);
  EXPECT_EQ(ColourAt(fields, 9, 38), kOnBlue);

  // Stage 3: the prompt below the field list, under panel 3.
  EXPECT_EQ(Row(key_prompt, 18, 18, 42), "Enter a Field Name to use as an Index Key:");
  EXPECT_EQ(Row(key_prompt, 9, 23, 31), "  1. FNAME       Character    8");
  EXPECT_EQ(Row(key_prompt, 21, 1, 66),
            "Indexing a database lets us view our records in any order we wish.");

  // Stage 4: the table in last-name order.
  EXPECT_EQ(Row(indexed, 7, 18, 40), "Here is the file indexed in LNAME order.");
  EXPECT_EQ(ColourAt(indexed, 7, 45), kReverse);
  ExpectRecordListing(indexed, {2, 7, 5, 1, 6, 4, 3});

  // Stage 5: the entry areas, filled in one by one.
  EXPECT_EQ(Row(entry[0], 7, 18, 46), "We have added a new, blank record to the file.");
  EXPECT_EQ(Row(entry[0], 18, 24, 35), "Enter some Data into the New Record");
  EXPECT_EQ(Row(entry[0], 9, 18, 19), "FNAME\xF9\xF9\xF9\xF9\xF9:--------");
  EXPECT_EQ(Row(entry[0], 11, 18, 32), "ADDRESS\xF9\xF9\xF9:---------------------");
  EXPECT_EQ(ColourAt(entry[0], 9, 29), kBrightOnBlack);
  EXPECT_EQ(Row(entry[1], 9, 29, 8), "LUCILLE-");

  // Stage 6: the new key in its place, marked; the header counts 8.
  EXPECT_EQ(Row(new_key, 4, 31, 23), "TOTAL RECORDS:        8");
  EXPECT_EQ(Row(new_key, 9), KeyLine("ABERNATHY   ", 2));
  EXPECT_EQ(Row(new_key, 10, 1, 13), "this is it \xCD\x10");
  EXPECT_EQ(ColourAt(new_key, 10, 1), kMarkColour);
  EXPECT_EQ(Row(new_key, 10, 14), KeyLine("BANNERMAN   ", 8).substr(13));
  EXPECT_EQ(ColourAt(new_key, 10, 28), kBrightOnBlue);
  EXPECT_EQ(ColourAt(new_key, 10, 42), kOnBlue);
  EXPECT_EQ(Row(new_key, 16), KeyLine("VOSS        ", 3));

  // Stage 7: the keys without a mark, and the prompt.
  EXPECT_EQ(Row(find, 10), KeyLine("BANNERMAN   ", 8));
  EXPECT_EQ(Row(find, 18, 18, 40), "Enter the first few characters of a Key:");

  // Stage 8: record 6 found by "MAR", shown for editing.
  EXPECT_EQ(Row(edit[0], 7, 18, 49), "The First Record found using MAR as an index key.");
  EXPECT_EQ(Row(edit[0], 18, 24, 29), "You may now Edit this record.");
  EXPECT_EQ(Row(edit[0], 10, 18, 23), "LNAME\xF9\xF9\xF9\xF9\xF9:MARCHETTI   ");
  EXPECT_EQ(ColourAt(edit[0], 10, 29), kBrightOnBlue);

  // Stage 9: the edited record, now first in key order, in bright white.
  EXPECT_EQ(Row(edited, 7, 15, 46), "We have written the Edited Record to the file.");
  EXPECT_EQ(Row(edited, 9), " 6. THEODOREAARON       1208 SUNSET BOULEVARDTUCSON       AZ 85701 (520)555-0123");
  EXPECT_EQ(ColourAt(edited, 9, 5), kBrightOnBlue);
  EXPECT_EQ(ColourAt(edited, 10, 5), kOnBlue);

  // Stage 10: the index updated, the new key marked.
  EXPECT_EQ(Row(keys, 7, 15, 48), "And updated the Index File with the Revised Key.");
  EXPECT_EQ(Row(keys, 9, 1, 13), "this is it \xCD\x10");
  EXPECT_EQ(Row(keys, 9, 14), KeyLine("AARON       ", 6).substr(13));
  EXPECT_EQ(Row(keys, 10), KeyLine("ABERNATHY   ", 2));

  // Stage 11: the hint and prompt, then the default listing.
  EXPECT_EQ(Row(expression, 7, 8, 67),
            "We can list selected data by building expressions from Field Names.");
  EXPECT_EQ(Row(expression, 19, 6, 66),
            "Or press <CR> to execute: 'Name: ' + CAPS(fname+' '+lname) + phone");
  EXPECT_EQ(ColourAt(expression, 19, 6), (Colour{kWhite, kBlack}));
  EXPECT_EQ(Row(expression, 18, 10, 32), "Enter a Data Expression to List:");
  EXPECT_EQ(Row(listing, 7, 12, 64), "Listing: " + kDefaultListing);
  EXPECT_EQ(Row(listing, 9, 20, 43), " 6 Name: Theodore Aaron       (520)555-0123");
  EXPECT_EQ(Row(listing, 16, 20, 43), " 3 Name: Rosalind Voss        (541)555-0112");

  // Stage 12 and 13: the files closed and deleted, the header emptied.
  EXPECT_EQ(Row(closing, 7, 18, 44), "Orvane will now close and delete the files. ");
  EXPECT_EQ(Row(closing, 10, 21, 12), "ADDRDBF@.DBF");
  EXPECT_EQ(Row(closing, 12, 21, 12), "ADDRNDX@.NDX");
  EXPECT_EQ(Row(deleted, 10, 21, 41), "ADDRDBF@.DBF has been closed and deleted.");
  EXPECT_EQ(Row(deleted, 12, 21, 41), "ADDRNDX@.NDX has been closed and deleted.");
  EXPECT_EQ(Row(deleted, 3), "DATA  FILE:DBF                RECORD LENGTH:        0       LAST UPDATE:        ");
  EXPECT_EQ(Row(deleted, 4), "INDEX FILE:NDX                TOTAL RECORDS:        0       DATA FIELDS:       0");
  EXPECT_EQ(Row(deleted, 23, 1, 11), "it created.");

  // Stage 14: the closing screen.
  EXPECT_EQ(Row(thanks, 7, 1, 75),
            "  We hope you have found this demonstration of Orvane's File Access Library");
  EXPECT_EQ(Row(thanks, 11, 1, 58), "  QuickBASIC cannot compile or execute the source program.");
  EXPECT_EQ(Row(thanks, 15, 1, 39), std::string(30, ' ') + "Thank You");
  EXPECT_EQ(Row(thanks, 21, 30, 20), "Quillmoor Data Works");
  EXPECT_EQ(ColourAt(thanks, 21, 30), kBrightOnBlack);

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
    RestartEngine();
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

TEST_F(TourTest, FailureInStageOneFinishesWithAClearedScreenAndReportsIt) {
  Key();
  Key();
  dos::FailNthCall(dos::Service::kCreate, 1, 5);
  const TourResult result = Run();
  EXPECT_EQ(result.ending, TourEnding::kFailed);
  EXPECT_EQ(result.failure, "Error in OpenDBF 5");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen_.Text(row), std::string(80, ' ')) << row;
  EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(TourTest, FailedAppendInStageFiveEndsKeepingTheScreenAndTheTable) {
  for (int i = 0; i < 4; ++i) Key();
  Line("LNAME");
  Key();
  const std::vector<size_t> entry = Lines(kNewEntries);
  // The disk fills up while the new record is typed.
  screen_.Observe([this, last = entry.back()](const MemoryScreen&, size_t taken) {
    if (taken == last) dos::SetDiskBudget(0);
  });
  const TourResult result = Run();

  EXPECT_EQ(result.ending, TourEnding::kEndedScreenKept);
  EXPECT_EQ(result.failure, "Error in PutREC 39");
  EXPECT_EQ(screen_.Text(16, 1, 20), "Error in PutREC 39  ");
  EXPECT_EQ(screen_.Text(15, 18, 24), "PHONE\xF9\xF9\xF9\xF9\xF9:(302)555-0110");
  const auto table = ReadFile(dir() / "ADDRDBF@.DMO");
  ASSERT_GT(table.size(), 8u);
  EXPECT_EQ(table[4], 7);  // the seven records, closed in good order
}

}  // namespace
}  // namespace orvane::demo
