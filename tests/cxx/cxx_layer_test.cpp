// The C++ layer on real files in a fresh temporary directory: tables and
// indexes that close themselves, typed field reads, the record and key
// ranges, expressions as values and the status meanings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvane.hpp"
#include "orvane_reader.h"

namespace orvane {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Each test gets its own directory, named from the process id and the test's name, and makes it
// the working directory. That is why every test below opens and creates files by bare names such
// as "PEOPLE" or "KEYS.NDX".
class CxxLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane_cxx_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // This clears anything left under the same name by an earlier run before the directory is made
    // again, so each test starts with an empty directory.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The test steps out to the temporary root first, so the directory being deleted is not the
    // current one.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir_);
  }

  // PEOPLE.DBF: NAME C10, SALARY N8.2, MARRIED L1, BORN D8 and these rows.
  Table MakePeople() {
    // The table is created as "PEOPLE", yet the tests open it both as "people.dbf" and as
    // "PEOPLE.DBF". NAME occupies bytes 1 to 10 after the one-byte deletion flag, so SALARY starts
    // at offset 11.
    Result<Table> table = Table::Create("PEOPLE", kLayoutDbase3,
                                        {{"NAME", 'C', 10}, {"SALARY", 'N', 8, 2},
                                         {"MARRIED", 'L', 1}, {"BORN", 'D', 8}});
    EXPECT_TRUE(table.ok()) << table.status().text();
    // Each row tests an edge case: "?" and a lowercase "n" as logicals, an all-blank number and
    // date, and 20260230, which is eight digits but not a calendar day. SALARY values are already
    // padded to the field's width of 8.
    const std::vector<std::vector<std::string>> rows = {
        {"ANNE", " 1234.50", "T", "19620314"},
        {"BOB", "   99.00", "?", "19991231"},
        {"ABEL", "   -7.25", "n", "        "},
        {"ABBOT", "        ", "F", "20260230"},
    };
    for (const auto& row : rows) {
      Record record = table->Blank();
      for (size_t i = 0; i < row.size(); ++i) {
        // Set takes the field's 1-based number, hence i + 1: column 0 of a row goes to field 1,
        // NAME.
        EXPECT_TRUE(record.Set(static_cast<int16_t>(i + 1), row[i]).ok());
      }
      EXPECT_TRUE(table->Append(record).ok());
    }
    // This moves the Table out of the Result rather than copying it.
    return std::move(table).value();
  }

  std::filesystem::path dir_;
};

TEST_F(CxxLayerTest, TypedReadsOfEveryFieldType) {
  { Table written = MakePeople(); EXPECT_TRUE(written.Close().ok()); }
  Result<Table> table = Table::Open("people.dbf");
  ASSERT_TRUE(table.ok()) << table.status().text();
  EXPECT_EQ(table->record_count(), 4);
  std::vector<Record> records;
  // Records() yields each record in natural order. They are copied out so that each can be checked
  // after the loop.
  for (const Record& record : table->Records()) records.push_back(record);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(*records[0].Text("NAME"), "ANNE");
  EXPECT_EQ(*records[0].Number("SALARY"), 1234.5);
  // Field number 2 is SALARY, so a numeric read by position matches a read by name.
  EXPECT_EQ(*records[2].Number(2), -7.25);
  EXPECT_EQ(*records[3].Number(2), std::nullopt);  // blank
  EXPECT_EQ(*records[0].Logical("MARRIED"), true);
  // A "?" logical reads as no value rather than as false, while the lowercase "n" of record 3
  // reads as false.
  EXPECT_EQ(*records[1].Logical("MARRIED"), std::nullopt);  // "?"
  EXPECT_EQ(*records[2].Logical("MARRIED"), false);
  EXPECT_EQ(*records[0].Date("BORN"), year_month_day(year(1962), month(3), day(14)));
  EXPECT_EQ(*records[2].Date("BORN"), std::nullopt);  // blank
  // February 30 passes the digit check but not the calendar, so it reads as null just like the
  // blank date.
  EXPECT_EQ(*records[3].Date("BORN"), std::nullopt);  // 30 February
  EXPECT_EQ(records[3].Text("NOPE").status(), StatusValue(kNoSuchField));
  // "ELEVEN CHARS" is 12 characters against NAME's 10, so Set refuses it with kBadFieldLength
  // instead of truncating it.
  EXPECT_EQ(records[0].Set("NAME", "ELEVEN CHARS").code(), kBadFieldLength);
}

TEST_F(CxxLayerTest, FieldNamesMatchAsTheEngineMatchesThem) {
  Table table = MakePeople();
  // Lowercase letters, a leading blank and an embedded blank all resolve to SALARY, so matching
  // ignores both case and blanks. A name made only of blanks resolves to nothing.
  for (const char* name : {"salary", " SaLary", "SAL ARY"}) {
    const Field* field = table.FindField(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->number, 2);
    EXPECT_EQ(field->offset, 11);
  }
  EXPECT_EQ(table.FindField("   "), nullptr);
}

TEST_F(CxxLayerTest, FailuresAreStatusesWithTheirMeaning) {
  Result<Table> missing = Table::Open("MISSING.DBF");
  EXPECT_EQ(missing.status().code(), kDosFileNotFound);
  EXPECT_EQ(missing.status().text(), "no such file");
  ASSERT_TRUE(std::filesystem::exists(dir_) && std::filesystem::is_directory(dir_));
  { std::FILE* f = std::fopen("JUNK.DBF", "wb"); std::fputs("not a table", f); std::fclose(f); }
  EXPECT_EQ(Table::Open("JUNK.DBF").status().text(), "not a table or header inconsistent");
  EXPECT_EQ(Index::Open("JUNK.DBF").status().code(), kNotAnIndex);
}

TEST_F(CxxLayerTest, MovedTableClosesOnceAndAFailedReadIsReported) {
  Table first = MakePeople();
  // After the move, `first` no longer owns the file, and Close on it still returns ok. Only
  // `second` closes the table.
  Table second = std::move(first);
  EXPECT_FALSE(first.is_open());
  EXPECT_TRUE(first.Close().ok());
  // The table holds 4 records, so record 5 is refused with kRecordOutOfRange rather than read.
  EXPECT_EQ(second.Read(5).status().code(), kRecordOutOfRange);
  EXPECT_TRUE(second.Close().ok());
  EXPECT_FALSE(second.is_open());
}

// Neither the table nor the index is closed explicitly: leaving each scope must keep the 4 records
// and the single key.
TEST_F(CxxLayerTest, ScopeExitClosesAndKeepsWhatWasWritten) {
  { Table table = MakePeople(); }
  {
    // The descriptor sets expression NAME, key length 10 and unique. The key is given padded to
    // its full 10 bytes.
    Result<Index> index = Index::Create("KEYS", {"NAME", 10, true, 0, kLayoutDbase3});
    ASSERT_TRUE(index.ok());
    ASSERT_TRUE(index->Add("ANNE      ", 1).ok());
    // The index is unique, so a second entry with the same key is refused. Only record 1's entry
    // remains, which is why the first key points at record 1 after reopening.
    EXPECT_EQ(index->Add("ANNE      ", 2).code(), kDuplicateKey);
  }
  Result<Table> table = Table::Open("PEOPLE.DBF");
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->info().record_count, 4);
  Result<Index> index = Index::Open("KEYS.NDX");
  ASSERT_TRUE(index.ok());
  EXPECT_TRUE(index->info().unique);
  EXPECT_EQ(index->Get(kKeyFirst)->record, 1);
}

TEST_F(CxxLayerTest, IndexRangesInKeyOrderAndFromAPrefix) {
  Table table = MakePeople();
  // This index is not unique, so each of the four names is added as a separate entry.
  Result<Index> index = Index::Create("NAMES", {"NAME", 10, false, 0, kLayoutDbase3});
  ASSERT_TRUE(index.ok()) << index.status().text();
  Result<Expression> key = Expression::Compile("NAME", &table);
  ASSERT_TRUE(key.ok());
  for (const Record& record : table.Records()) {
    // Each key is the NAME expression evaluated on the record, and it is stored with that record's
    // number.
    ASSERT_TRUE(index->Add(*key->Evaluate(record), record.number()).ok());
  }
  std::vector<double> order;
  for (const Entry& entry : index->Keys()) order.push_back(entry.record);
  EXPECT_EQ(order, (std::vector<double>{4, 3, 1, 2}));  // ABBOT ABEL ANNE BOB
  order.clear();
  // KeysFrom("AB") yields only ABBOT and ABEL and stops before ANNE. The range's status is read
  // after iteration, where a failure during the walk would be reported.
  KeyRange prefixed = index->KeysFrom("AB");
  for (const Entry& entry : prefixed) order.push_back(entry.record);
  EXPECT_TRUE(prefixed.status().ok());
  EXPECT_EQ(order, (std::vector<double>{4, 3}));
  int none = 0;
  // "C" sorts after every stored name, so the range yields nothing.
  for ([[maybe_unused]] const Entry& entry : index->KeysFrom("C")) ++none;
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(index->Close().ok());
  Result<Index> reopened = Index::Open("NAMES.NDX");
  ASSERT_TRUE(reopened.ok());
  // The key expression and its length are stored in the file and read back on reopening.
  EXPECT_EQ(reopened->info().expression, "NAME");
  EXPECT_EQ(reopened->info().key_length, 10);
}

TEST_F(CxxLayerTest, ExpressionsAreValues) {
  Table table = MakePeople();
  Result<Expression> compiled = Expression::Compile("SALARY * 2", &table);
  ASSERT_TRUE(compiled.ok());
  // A compiled Expression can be copied, and the copy evaluates on its own.
  const Expression copy = *compiled;
  EXPECT_EQ(copy.type(), 'N');
  // Record 1's SALARY of 1234.5 doubled is 2469, and the numeric result comes back as the text "
  // 2469".
  EXPECT_EQ(*copy.Evaluate(*table.Read(1)), " 2469");
  Result<Expression> test = Expression::Compile("MARRIED .AND. SALARY > 100", &table);
  ASSERT_TRUE(test.ok());
  // For ANNE, MARRIED is T and 1234.5 > 100, so the test is true. For BOB, MARRIED is "?", and the
  // result is false.
  EXPECT_EQ(*test->Test(*table.Read(1)), true);
  EXPECT_EQ(*test->Test(*table.Read(2)), false);
  // Without a table, only literals can appear. Here + concatenates the two strings.
  EXPECT_EQ(*Expression::Compile("'A' + 'B'")->Evaluate(), "AB");
  EXPECT_EQ(Expression::Compile("'open").status().code(), kUnclosedString);
}

// A description of the fields compiles to the program CompEXP makes over the
// open table, and a name the description does not carry is refused as CompEXP
// refuses it.
TEST_F(CxxLayerTest, CompilingOverFieldsMakesCompExpsProgram) {
  Table table = MakePeople();
  for (const char* text : {"SALARY * 2", "UPPER(NAME) = 'AB' .AND. .NOT. MARRIED",
                           "SUBSTR(BORN, 1, 4) + NAME", "name"}) {
    SCOPED_TRACE(text);
    const Result<Expression> over_table = Expression::Compile(text, &table);
    // The same text is compiled against the table and against its field list. The compiled code
    // and result type must be identical.
    const Result<Expression> over_fields = Expression::Compile(text, table.fields());
    ASSERT_TRUE(over_table.ok() && over_fields.ok());
    EXPECT_EQ(over_fields->code(), over_table->code());
    EXPECT_EQ(over_fields->type(), over_table->type());
  }
  // COUNT exists only as an 'I' field, and Compile refuses it with kBadFieldName, just as it does
  // when the list is empty.
  std::vector<Field> binary = {{1, "COUNT", 'I', 4, 0, 1}};
  EXPECT_EQ(Expression::Compile("COUNT + 1", binary).status().code(), kBadFieldName);
  EXPECT_EQ(Expression::Compile("COUNT + 1", std::vector<Field>{}).status().code(),
            kBadFieldName);
}

// The probe names each kind of file the library reads, and why a file is none.
TEST_F(CxxLayerTest, ProbeTellsWhatAFileIs) {
  Table table = MakePeople();
  // The index name is given with its extension and only a two-member descriptor.
  ASSERT_TRUE(Index::Create("NAMES.NDX", {"NAME", 10}).ok());
  EXPECT_EQ(ProbeFile("PEOPLE.DBF").is, FileIs::kCallsTable);
  // The name without an extension and in lowercase still resolves to PEOPLE.DBF.
  EXPECT_EQ(ProbeFile("people").is, FileIs::kCallsTable);  // named as the calls name it
  EXPECT_EQ(ProbeFile("NAMES.NDX", true).is, FileIs::kIndex);
  EXPECT_EQ(ProbeFile("NAMES.NDX").is, FileIs::kIndex);
  // A Visual FoxPro header: 32 bytes, one I field, the terminator and the
  // back-link area; one record.
  std::string vfp(32 + 32 + 1 + 263, '\0');
  vfp[0] = 0x30;
  vfp[4] = 1;
  // The header length is stored in two bytes, low byte first: 328 bytes gives 72 at offset 8 and 1
  // at offset 9.
  vfp[8] = static_cast<char>(vfp.size() & 0xFF);
  vfp[9] = static_cast<char>(vfp.size() >> 8);
  vfp[10] = 5;
  // This is the single field descriptor, starting at byte 32: its name at 32, its type 11 bytes
  // further on, and its length 16 bytes further on.
  vfp.replace(32, 1, "N");
  vfp[43] = 'I';
  vfp[48] = 4;
  vfp[64] = 0x0D;
  // This appends the one record: a blank deletion flag followed by the field's 4 bytes.
  vfp += std::string(" \x07\0\0\0", 5);
  { std::ofstream("FOX.DBF", std::ios::binary) << vfp; }
  const FileProbe fox = ProbeFile("FOX.DBF");
  EXPECT_EQ(fox.is, FileIs::kOtherTable);
  EXPECT_NE(fox.why.find("Visual FoxPro"), std::string::npos) << fox.why;
  { std::ofstream("JUNK.DBF") << "not a table"; }
  // Text that is no kind of table is probed as neither, and its status is kBadType.
  EXPECT_EQ(ProbeFile("JUNK.DBF").is, FileIs::kNeither);
  EXPECT_EQ(ProbeFile("JUNK.DBF").status, kBadType);
  EXPECT_EQ(ProbeFile("MISSING.DBF").status, kDosFileNotFound);
}

TEST(StatusText, EveryCodeHasAMeaning) {
  // Each status code listed must have its own text. The unknown-status text is kept for codes
  // outside this list.
  for (int code : {0, 2, 3, 4, 5, 6, 39, 80, 100, 101, 102, 103, 104, 105, 106, 107, 109,
                   110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124,
                   125, 126, 127, 129, 130, 132, 133, 134, 136, 137, 138, 139, 140, 141, 142,
                   143, 144, 145, 146, 147, 148, 149, 150}) {
    EXPECT_NE(StatusText(static_cast<int16_t>(code)), "unknown status") << code;
  }
  EXPECT_EQ(StatusText(kNotATable), "not a table or header inconsistent");
  // These cases include gaps inside the range (1, 99, 108), a value just past the end (151), and
  // the extremes (-1, 32767).
  for (int code : {-1, 1, 99, 108, 151, 32767}) {
    EXPECT_EQ(StatusText(static_cast<int16_t>(code)), "unknown status") << code;
  }
}

}  // namespace
}  // namespace orvane
