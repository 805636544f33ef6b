// The tour's stages: a top-level sequence over the Console, with the program
// variables that the stages share. Every library call's status is tested; a
// failure prints its message and the status, then continues or ends the
// program as the stage requires.
#include "tour.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "tour_texts.h"
#include "orvane.h"

namespace orvane::demo {
namespace {

using std::string;
using std::string_view;

// Ends the program from inside a stage.
struct ProgramEnd {
  // The ending and message that RunTour returns for this exit.
  TourResult result;
};

// The arrays below have one more element than this, so that fields can be indexed from 1.
constexpr int kFieldCount = static_cast<int>(texts::kFields.size());

// A negative count gives an empty string.
string Repeat(char c, int count) { return string(static_cast<size_t>(std::max(count, 0)), c); }

// `text` followed by blanks, cut to `length`.
string PadCut(const string& text, int length) {
  // Examples: PadCut("ab", 4) gives "ab  ", and PadCut("abcdef", 4) gives "abcd". A negative
  // length gives an empty string.
  string out = text.substr(0, static_cast<size_t>(std::max(length, 0)));
  out.resize(static_cast<size_t>(std::max(length, 0)), ' ');
  return out;
}

string Trim(const string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Only blanks are stripped. A text made of nothing but blanks, or an empty one, gives an empty
  // string.
  if (first == string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A file name as the screens show it: its first nine characters and the
// extension of its kind.
string Displayed(const string& name, string_view extension) {
  // Example: "ABCDEFGHIJK" with "DBF" gives "ABCDEFGHIDBF". A shorter name is kept whole.
  return name.substr(0, 9) + string(extension);
}

// A whole number right-aligned in three columns ("%" and the digits when wider).
string ThreeColumns(int value) {
  const string digits = std::to_string(value);
  // Examples: 42 gives " 42", and 1234 gives "%1234".
  return digits.size() > 3 ? "%" + digits : string(3 - digits.size(), ' ') + digits;
}

// The stages run in a fixed order from Run. Each stage reads the program variables that earlier
// stages filled in.
class Tour {
 public:
  Tour(Screen& screen, CommandShell& shell) : out_(screen), shell_(shell) {}

  void Run();
  void CloseOpenFiles();

 private:
  // Shared procedures.
  void Colour(uint8_t foreground, uint8_t background) { out_.SetColour(foreground, background); }
  void PrintAt(int row, int column, string_view text, Cursor cursor = Cursor::kKeep);
  void Fail(string_view message, int16_t status);
  // Fail, then end the program: through Finish, or keeping the screen.
  [[noreturn]] void FailAndFinish(string_view message, int16_t status);
  [[noreturn]] void FailAndEnd(string_view message, int16_t status);
  void TitleScreen();
  void WaitKey();
  void ClearScreenAtEnd();
  void ShowPanel(int panel);
  void PanelText(int panel);
  void Heading(int column);
  void ShowFields();
  // Stages.
  void BuildTable();
  void FillTable();
  void OpenForStatus();
  void BuildIndex();
  void ListByIndex(string text);
  void ListKeys();
  void EnterRecord();
  void LoadFields();
  void AddRecord();
  void FindRecord();
  void EditRecord();
  void ListSelected();
  void CloseAndDelete();

  Console out_;
  CommandShell& shell_;

  // The program variables.
  int16_t table_handle_ = 0;
  // CloseOpenFiles closes any file whose handle is not zero.
  int16_t index_handle_ = 0;
  // Each library call writes its status here, and the test after the call reads it.
  int16_t status_ = 0;
  string table_file_;
  string index_file_;
  int16_t table_type_ = 0;
  int16_t memo_flag_ = 0;
  int16_t open_mode_ = 0;
  // Set by StatusDBF and raised by AddRecord. It bounds the loop that builds the index.
  double total_records_ = 0;
  int16_t field_count_ = 0;
  int16_t record_length_ = 0;
  string last_update_;
  // The record last added or found. Later stages mark this record in their listings.
  double record_number_ = 0;
  string record_;
  int16_t field_number_ = 0;
  string field_name_;
  string field_data_;
  string key_expression_;
  string compiled_key_;
  string listing_expression_;
  string result_;
  string key_;
  string old_key_;
  string new_key_;
  string search_text_;
  string index_message_;
  // Compared with each listed record number; ListByIndex and ListKeys set it back to 0 when they
  // finish.
  double marked_record_ = 0;
  // Lengths and labels are filled by BuildTable, values by record entry and loading.
  std::array<int16_t, kFieldCount + 1> field_lengths_{};  // 1-based
  std::array<string, kFieldCount + 1> field_labels_;
  std::array<string, kFieldCount + 1> field_values_;
};

// --- Shared procedures -------------------------------------------------------

void Tour::PrintAt(int row, int column, string_view text, Cursor cursor) {
  out_.Locate(row, column, cursor);
  out_.Print(string(text));
}

// The message, the status and a blank all go on one line, which is then ended.
void Tour::Fail(string_view message, int16_t status) {
  out_.Print(string(message));
  out_.PrintLine(PrintedNumber(status));
}

void Tour::TitleScreen() {
  Colour(kWhite, kBlue);
  out_.ClearScreen();
  // 78 line characters between the two corners make up the full 80 columns.
  PrintAt(1, 1, texts::kTopLeft + Repeat(texts::kDoubleLine, 78) + texts::kTopRight);
  for (int row = 2; row <= 23; ++row) {
    PrintAt(row, 1, string(1, texts::kDoubleVertical));
    PrintAt(row, 80, string(1, texts::kDoubleVertical));
  }
  PrintAt(24, 1, texts::kBottomLeft + Repeat(texts::kDoubleLine, 78) + texts::kBottomRight);
  Colour(kBrightWhite, kBlue);
  for (size_t i = 0; i < texts::kLogo.size(); ++i) {
    string row(texts::kLogo[i]);
    // Each '#' in the logo rows is drawn as the block character.
    std::replace(row.begin(), row.end(), '#', texts::kBlock);
    PrintAt(3 + static_cast<int>(i), 7, row);
  }
  PrintAt(3, 75, texts::kTrademark);
  PrintAt(15, 29, texts::kTitleLibrary);
  PrintAt(16, 29, texts::kTitleHost);
  PrintAt(18, 21, texts::kTitleDemonstration);
  PrintAt(20, 32, texts::kTitleDate);
  for (size_t i = 0; i < texts::kCopyrightNotice.size(); ++i) {
    PrintAt(22 + static_cast<int>(i), CentredColumn(texts::kCopyrightNotice[i].size()),
            texts::kCopyrightNotice[i]);
  }
  Colour(kWhite, kBlue);
  PrintAt(25, 45, texts::kPressAnyKey);
  // Any key ends the title screen.
  out_.WaitKey();
}

void Tour::WaitKey() {
  Colour(kWhite, kBlue);
  // Row 19 is blanked in white on blue, and the prompt goes on row 18 in white on black.
  out_.ClearRow(19);
  Colour(kWhite, kBlack);
  out_.ClearRow(18);
  PrintAt(18, 25, texts::kPressAnyKey, Cursor::kShown);
  out_.WaitKey();
}

// What Finish does before the program ends.
void Tour::ClearScreenAtEnd() {
  // The screen is blanked in whatever colour is current. White on black takes effect only after
  // that.
  out_.ClearScreen();
  Colour(kWhite, kBlack);
}

void Tour::FailAndFinish(string_view message, int16_t status) {
  Fail(message, status);
  ClearScreenAtEnd();
  // Trim removes PrintedNumber's trailing blank, and with an empty message any leading blank too.
  throw ProgramEnd{{TourEnding::kFailed, Trim(string(message) + PrintedNumber(status))}};
}

void Tour::FailAndEnd(string_view message, int16_t status) {
  Fail(message, status);
  // The screen is not cleared here, so main can dump it for kEndedScreenKept.
  throw ProgramEnd{{TourEnding::kEndedScreenKept, Trim(string(message) + PrintedNumber(status))}};
}

void Tour::ShowPanel(int panel) {
  Colour(kWhite, kBlue);
  out_.ClearScreen();
  PrintAt(1, 1, Repeat(texts::kShade, 80), Cursor::kHidden);
  Colour(kBlack, kWhite);
  PrintAt(1, 25, texts::kBanner, Cursor::kHidden);
  Colour(kBrightWhite, kBlue);
  PrintAt(5, 1, Repeat(texts::kSingleLine, 80), Cursor::kHidden);
  PrintAt(8, 18, Repeat(texts::kSingleLine, 44), Cursor::kHidden);
  PrintAt(17, 18, Repeat(texts::kSingleLine, 44), Cursor::kHidden);
  PrintAt(20, 1, Repeat(texts::kDoubleLine, 80), Cursor::kHidden);
  PrintAt(24, 1, Repeat(texts::kDoubleLine, 80), Cursor::kHidden);
  Colour(kWhite, kBlue);
  for (const texts::Label& label : texts::kStatusLabels) {
    PrintAt(label.row, label.column, label.text, Cursor::kHidden);
  }
  Colour(kBrightWhite, kBlue);
  // These come from the program variables, so before the files are named or opened they show empty
  // names and zero counts.
  PrintAt(3, 12, Displayed(table_file_, "DBF"), Cursor::kHidden);
  PrintAt(4, 12, Displayed(index_file_, "NDX"), Cursor::kHidden);
  PrintAt(4, 45, GroupedNumber(total_records_, 9), Cursor::kHidden);
  PrintAt(3, 45, GroupedNumber(record_length_, 9), Cursor::kHidden);
  PrintAt(4, 73, GroupedNumber(field_count_, 8), Cursor::kHidden);
  PrintAt(3, 73, last_update_, Cursor::kHidden);
  PanelText(panel);
}

void Tour::PanelText(int panel) {
  Colour(kBrightWhite, kBlack);
  // Rows 21 to 23 are cleared first, so a shorter panel text leaves nothing of the previous one
  // behind.
  for (int row = 21; row <= 23; ++row) out_.ClearRow(row);
  if (panel == 0) {
    PrintAt(6, 1, Repeat(' ', 18) + Repeat(texts::kSingleLine, 44) + Repeat(' ', 18));
    PrintAt(6, 28, texts::kIntroductionTitle);
    Colour(kBrightWhite, kBlue);
    out_.Locate(7, 1);
    // Each introduction line is preceded by an empty line.
    for (string_view line : texts::kIntroduction) {
      out_.PrintLine("");
      out_.PrintLine(string(line));
    }
    Colour(kBrightWhite, kBlack);
  }
  // The last panel returns here, before its index could be used in kPanels.
  if (panel == texts::kLastPanel) {
    Colour(kBrightWhite, kBlue);
    out_.Locate(7, 1);
    for (string_view line : texts::kClosing) out_.PrintLine(string(line));
    Colour(kBrightWhite, kBlack);
    for (const texts::Placed& line : texts::kProjectContact) {
      PrintAt(line.row, line.column, line.text);
    }
    return;
  }
  // Any other panel number outside kPanels draws nothing more.
  if (panel < 0 || panel >= static_cast<int>(texts::kPanels.size())) return;
  for (int i = 0; i < 3; ++i) PrintAt(21 + i, 1, texts::kPanels[panel][i]);
}

// Clears row 7 and places the print position for a heading there, in 15/0.
void Tour::Heading(int column) {
  Colour(kBrightWhite, kBlack);
  out_.ClearRow(7);
  out_.Locate(7, column);
}

void Tour::ShowFields() {
  string type;
  int16_t length = 0;
  int16_t decimals = 0;
  for (int j = 1; j <= field_count_; ++j) {
    field_number_ = static_cast<int16_t>(j);
    ReturnSTR(table_handle_, status_, field_number_, field_name_, type, length, decimals);
    // A failure stops the list at that field but does not end the tour.
    if (status_ != kOk) {
      Fail("Error is ReturnSTR", status_);
      return;
    }
    Colour(kWhite, kBlue);
    // Field j goes on row 8 + j, just below the rule on row 8.
    PrintAt(8 + j, 23, ThreeColumns(j) + ". ");
    Colour(kBrightWhite, kBlue);
    out_.Print(PadCut(field_name_, 10));
    Colour(kWhite, kBlue);
    out_.Print(string(texts::kFieldTypeText) + ThreeColumns(length));
  }
}

// --- Stages 1 and 2: the table --------------------------------------------------

void Tour::BuildTable() {
  // The table is created or replaced in buffered mode, its fields are defined and committed, then
  // read back before the table is closed.
  table_type_ = kLayoutDbase3;
  open_mode_ = kModeCreateReplace | kModeBuffered;
  OpenDBF(table_handle_, status_, table_file_, table_type_, open_mode_);
  if (status_ != kOk) {
    FailAndFinish("Error in OpenDBF", status_);
  }
  for (const texts::FieldDefinition& field : texts::kFields) {
    field_number_ = 0;
    field_name_ = field.name;
    const string type(field.type);
    const int16_t length = field.length;
    const int16_t decimals = 0;
    DefineSTR(table_handle_, status_, field_number_, field_name_, type, length, decimals);
    if (status_ != kOk) {
      FailAndFinish("Error is DefineSTR", status_);
    }
  }
  CommitSTR(table_handle_, status_);
  if (status_ != kOk) {
    // The message is empty, so only the status is printed.
    FailAndFinish("", status_);
  }
  for (int j = 1; j <= kFieldCount; ++j) {
    string type;
    int16_t length = 0;
    int16_t decimals = 0;
    field_number_ = static_cast<int16_t>(j);
    ReturnSTR(table_handle_, status_, field_number_, field_name_, type, length, decimals);
    if (status_ != kOk) {
      FailAndFinish("Error is ReturnSTR", status_);
    }
    // Example: "NAME" padded with bullets and cut to 10, plus ":", gives an 11-character label.
    // Placed at column 18, it ends in column 28, which is why entry starts at column 29.
    field_labels_[j] = (Trim(field_name_) + Repeat(texts::kBullet, 10)).substr(0, 10) + ":";
    field_lengths_[j] = length;
  }
  // open_mode_ is passed as the close mode here, unlike FillTable, which passes kCloseNormal.
  CloseDBF(table_handle_, status_, open_mode_);
  if (status_ != kOk) {
    FailAndFinish("Error in CloseDBF ", status_);
  }
}

void Tour::FillTable() {
  open_mode_ = kModeOpen | kModeBuffered;
  OpenDBF(table_handle_, status_, table_file_, table_type_, open_mode_);
  if (status_ != kOk) {
    FailAndFinish("Error in OpenDBF ", status_);
  }
  Colour(kWhite, kBlue);
  out_.Locate(9, 1);
  for (string_view line : texts::kSampleRecords) {
    // A blank is put before each sample line. record_number_ is zeroed before PutREC, and whatever
    // PutREC leaves there is what gets printed.
    record_ = " " + string(line);
    record_number_ = 0;
    PutREC(table_handle_, status_, record_number_, record_);
    if (status_ != kOk) {
      FailAndFinish("Error in PutREC ", status_);
    }
    out_.PrintLine(NumberText(record_number_) + "." + record_);
  }
  const int16_t close_mode = kCloseNormal;
  CloseDBF(table_handle_, status_, close_mode);
  if (status_ != kOk) {
    FailAndFinish("Error in CloseDBF ", status_);
  }
}

// Stage 2, before its panel: the table opened for the rest of the run.
void Tour::OpenForStatus() {
  // The table is opened without buffering for the rest of the run. Failures here are printed and
  // the tour goes on.
  open_mode_ = kModeOpen;
  OpenDBF(table_handle_, status_, table_file_, table_type_, open_mode_);
  if (status_ != kOk) Fail("Error in OpenDBF", status_);
  // Fills the counts, record length and date that ShowPanel displays.
  StatusDBF(table_handle_, status_, table_type_, memo_flag_, total_records_, field_count_,
            record_length_, last_update_);
  if (status_ != kOk) Fail("Error in StatusDBF", status_);
}

// --- Stages 3 to 11: the index and the listings -----------------------------------

void Tour::BuildIndex() {
  string result_type;
  for (;;) {
    Colour(kBrightWhite, kBlack);
    out_.ClearRow(18);
    PrintAt(18, 18, texts::kKeyPrompt);
    key_expression_ = out_.ReadLine();
    CompEXP(table_handle_, status_, key_expression_, compiled_key_, result_type);
    // The prompt repeats until the expression compiles and is not empty. A refused entry is echoed
    // in reverse video on row 19.
    if (status_ == kOk && !key_expression_.empty()) break;
    Colour(kBrightWhite, kBlack);
    out_.ClearRow(19);
    Colour(kBlack, kWhite);
    PrintAt(19, 18, key_expression_ + " ");
    Colour(kBrightWhite, kBlack);
    out_.Print(string(texts::kKeyRefused));
  }
  // The key is evaluated once against a blank record of the table's length, and the size of the
  // result becomes the key length given to OpenNDX.
  record_.assign(static_cast<size_t>(std::max<int16_t>(record_length_, 0)), ' ');
  const double no_record = 0;
  EvalEXP(status_, compiled_key_, no_record, record_, result_);
  if (status_ != kOk) {
    Fail("Error in EvalEXP", status_);
    return;
  }
  int16_t format = kLayoutDbase3;
  int16_t unique = 0;
  // The key length is capped at INT16_MAX so that it fits the int16_t argument.
  int16_t key_length = static_cast<int16_t>(std::min<size_t>(result_.size(), INT16_MAX));
  int16_t numeric = 0;
  const int16_t mode = kModeCreateReplace | kModeBuffered;
  OpenNDX(index_handle_, status_, index_file_, format, unique, key_expression_, key_length,
          numeric, mode);
  if (status_ != kOk) {
    FailAndFinish("Error in OpenNDX", status_);
  }
  // One key is added for each record from 1 to total_records_. A failed read stops the loop, while
  // failed evaluations or additions are only reported.
  for (double r = 1; r <= total_records_; ++r) {
    GetREC(table_handle_, status_, r, record_);
    if (status_ != kOk) {
      Fail("Error in GetREC", status_);
      break;
    }
    EvalEXP(status_, compiled_key_, r, record_, result_);
    if (status_ != kOk) Fail("Error in EvalEXP", status_);
    key_ = result_;
    AddKEY(index_handle_, status_, key_, r);
    if (status_ != kOk) Fail("Error in AddKEY", status_);
  }
  listing_expression_ = texts::kRecordListing;
}

// Lists every record in index order through `text`, each result centred on
// its row, the marked record in bright white.
void Tour::ListByIndex(string text) {
  string compiled;
  string result_type;
  string key;
  double record_number = 0;
  int16_t status = kOk;
  // The prefix is put before the caller's text. When that fails to compile, or the text is empty,
  // the default listing is used, and listing_expression_ keeps whichever one was used.
  listing_expression_ = string(texts::kListingPrefix) + text;
  CompEXP(table_handle_, status, listing_expression_, compiled, result_type);
  if (status != kOk || text.empty()) {
    listing_expression_ = text = texts::kDefaultListing;
    CompEXP(table_handle_, status, listing_expression_, compiled, result_type);
  }
  int16_t mode = kKeyFirst;
  // A failing first GetKEY leaves the status non-zero, so the loop below never runs.
  GetKEY(index_handle_, status, key, record_number, mode);
  if (status != kOk) Fail("Error in GetKEY", status);
  out_.Locate(9, 1);
  // Without a first key there is nothing to list; any failure to step on
  // ends the list too, since it would only repeat.
  while (status == kOk) {
    GetREC(table_handle_, status, record_number, record_);
    if (status != kOk) Fail("Error in GetREC", status);
    EvalEXP(status, compiled, record_number, record_, result_);
    if (status != kOk) Fail("Error in EvalEXP", status);
    const string shown = result_.substr(0, 80);
    string line(80, ' ');
    // Example: a 20-character result gives CentredColumn(20) = 31, so it fills columns 31..50.
    // Printing the full 80 columns and then ending the line moves on to the next row.
    line.replace(static_cast<size_t>(CentredColumn(shown.size()) - 1), shown.size(), shown);
    Colour(record_number == marked_record_ ? kBrightWhite : kWhite, kBlue);
    out_.PrintLine(line);
    mode = kKeyNext;
    GetKEY(index_handle_, status, key, record_number, mode);
    // Reaching the end of the index ends the loop without a message.
    if (status != kOk && status != kEndOfIndex) Fail("Error in GetKEY", status);
  }
  marked_record_ = 0;
}

// Lists the keys in order from row 9, each with its record number; the
// marked record's key carries the mark.
void Tour::ListKeys() {
  string key;
  double record_number = 0;
  int16_t status = kOk;
  int16_t mode = kKeyFirst;
  // The loop stops at the first GetKEY that fails, the end of the index included. It places no
  // limit on the row.
  for (int row = 9;; ++row) {
    GetKEY(index_handle_, status, key, record_number, mode);
    if (status != kOk) break;
    mode = kKeyNext;
    if (record_number == marked_record_) {
      Colour(kBrightWhite, kWhite);
      PrintAt(row, 1, texts::kKeyMark);
    }
    // The key and its suffix are centred together, and the record number follows them.
    out_.Locate(row, CentredColumn(key.size() + texts::kKeySuffix.size()));
    Colour(kBrightWhite, kBlue);
    out_.Print(key);
    Colour(kWhite, kBlue);
    out_.Print(string(texts::kKeySuffix));
    out_.PrintLine(PrintedNumber(record_number));
  }
  marked_record_ = 0;
}

void Tour::EnterRecord() {
  for (int i = 1; i <= kFieldCount; ++i) {
    Colour(kWhite, kBlue);
    PrintAt(8 + i, 18, field_labels_[i]);
    Colour(kBrightWhite, kBlack);
    // The dashes show how long each field is.
    out_.Print(Repeat('-', field_lengths_[i]));
  }
  for (int i = 1; i <= kFieldCount; ++i) {
    out_.Locate(8 + i, 29, Cursor::kShown);
    field_values_[i] = out_.ReadLine();
    // The entry is padded or cut to the field's length before PutFLD stores it in record_.
    field_data_ = PadCut(field_values_[i], field_lengths_[i]);
    field_number_ = static_cast<int16_t>(i);
    PutFLD(table_handle_, status_, field_number_, field_name_, field_data_, record_);
    if (status_ != kOk) Fail("Error in PutFLD ", status_);
  }
}

void Tour::LoadFields() {
  for (int i = 1; i <= kFieldCount; ++i) {
    field_number_ = static_cast<int16_t>(i);
    GetFLD(table_handle_, status_, field_number_, field_name_, field_data_, record_);
    // The message is empty, so FailAndEnd prints only the status.
    if (status_ != kOk) FailAndEnd("", status_);
    field_values_[i] = field_data_;
  }
}

// Stage 5.
void Tour::AddRecord() {
  ShowPanel(5);
  out_.ClearRow(18);
  Heading(18);
  out_.Print(string(texts::kAddedHeading));
  PrintAt(18, 24, texts::kEnterData);
  // Entry starts from a blank record of the table's length.
  record_.assign(static_cast<size_t>(std::max<int16_t>(record_length_, 0)), ' ');
  EnterRecord();
  record_number_ = 0;
  PutREC(table_handle_, status_, record_number_, record_);
  if (status_ != kOk) {
    FailAndEnd("Error in PutREC", status_);
  }
  // The new record's number becomes the record count.
  total_records_ = record_number_;
  EvalEXP(status_, compiled_key_, record_number_, record_, result_);
  if (status_ != kOk) Fail("Error in EvalEXP", status_);
  key_ = result_;
  AddKEY(index_handle_, status_, key_, record_number_);
  if (status_ != kOk) Fail("Error in AddKEY", status_);
}

// Stage 7.
void Tour::FindRecord() {
  ShowPanel(7);
  Heading(15);
  out_.Print(string(texts::kFindHeading));
  ListKeys();
  // The status is seeded with kKeyNotFound so the prompt runs at least once, and open_mode_ is
  // reused as the GetKEY search mode.
  status_ = kKeyNotFound;
  open_mode_ = kKeyFind;
  // Any status other than kKeyNotFound, success or failure, leaves the loop. A failure then shows
  // up through GetREC.
  while (status_ == kKeyNotFound) {
    Colour(kBrightWhite, kBlack);
    out_.ClearRow(18);
    PrintAt(18, 18, texts::kFindPrompt);
    search_text_ = out_.ReadLine();
    key_ = search_text_;
    GetKEY(index_handle_, status_, key_, record_number_, open_mode_);
    if (status_ == kKeyNotFound) PrintAt(19, 18, texts::kNotFound);
  }
  GetREC(table_handle_, status_, record_number_, record_);
  if (status_ != kOk) {
    FailAndEnd("Error in GetREC ", status_);
  }
  LoadFields();
}

// Stage 8.
void Tour::EditRecord() {
  ShowPanel(8);
  EvalEXP(status_, compiled_key_, record_number_, record_, result_);
  if (status_ != kOk) Fail("Error in EvalEXP", status_);
  old_key_ = result_;
  Heading(18);
  out_.Print(string(texts::kFoundHeading));
  Colour(kBlack, kWhite);
  out_.Print(" " + search_text_ + " ");
  Colour(kBrightWhite, kBlack);
  out_.Print(string(texts::kFoundEnd));
  out_.ClearRow(18);
  PrintAt(18, 24, texts::kEditNow);
  for (int i = 1; i <= kFieldCount; ++i) {
    Colour(kWhite, kBlue);
    PrintAt(8 + i, 18, field_labels_[i]);
    Colour(kBrightWhite, kBlue);
    out_.Print(field_values_[i]);
  }
  for (int i = 1; i <= kFieldCount; ++i) {
    out_.Locate(8 + i, 29, Cursor::kShown);
    const string entry = out_.ReadLine();
    // An empty entry keeps the field's current value.
    field_data_ = PadCut(entry.empty() ? field_values_[i] : entry, field_lengths_[i]);
    field_number_ = static_cast<int16_t>(i);
    PutFLD(table_handle_, status_, field_number_, field_name_, field_data_, record_);
    if (status_ != kOk) Fail("Error in PutFLD ", status_);
  }
  PutREC(table_handle_, status_, record_number_, record_);
  if (status_ != kOk) Fail("Error in PutREC", status_);
  EvalEXP(status_, compiled_key_, record_number_, record_, result_);
  if (status_ != kOk) Fail("Error in EvalEXP", status_);
  new_key_ = result_;
  // When the key has not changed, the index is left alone.
  if (old_key_ == new_key_) {
    index_message_ = texts::kKeyUnchanged;
    return;
  }
  // The old key is removed before the new one is added. If the removal fails, no new key is added.
  DeleteKEY(index_handle_, status_, old_key_, record_number_);
  if (status_ != kOk) {
    Fail("Error in DeleteKEY", status_);
    return;
  }
  AddKEY(index_handle_, status_, new_key_, record_number_);
  if (status_ != kOk) Fail("Error in AddKEY", status_);
  index_message_ = texts::kKeyUpdated;
}

// Stage 11.
void Tour::ListSelected() {
  ShowPanel(11);
  Heading(8);
  out_.Print(string(texts::kSelectHeading));
  ShowFields();
  Colour(kBrightWhite, kBlack);
  out_.ClearRow(18);
  out_.ClearRow(19);
  Colour(kWhite, kBlack);
  PrintAt(19, 6, texts::kDefaultHint);
  Colour(kBrightWhite, kBlack);
  PrintAt(18, 10, texts::kListPrompt);
  // ListByIndex may swap this entry for the default listing, and the heading then shows the
  // listing that was actually used.
  listing_expression_ = out_.ReadLine();
  ListByIndex(listing_expression_);
  Heading(12);
  out_.Print(string(texts::kListingHeading) + listing_expression_);
  WaitKey();
}

// Stage 13.
void Tour::CloseAndDelete() {
  const int16_t close_mode = kCloseNormal;
  CloseDBF(table_handle_, status_, close_mode);
  if (status_ != kOk) Fail("Error in CloseDBF", status_);
  CloseNDX(index_handle_, status_);
  if (status_ != kOk) Fail("Error in CloseNDX", status_);
  // A failing DEL is not reported, as the host's shell reported nothing back.
  (void)shell_.Run(string(texts::kDeleteCommand) + table_file_);
  (void)shell_.Run(string(texts::kDeleteCommand) + index_file_);
  // The names are copied before being cleared, so that they can still be shown after ShowPanel(13)
  // draws the emptied status.
  const string table_file = table_file_;
  const string index_file = index_file_;
  // Clearing these makes panel 13 show no files and zero counts.
  table_file_.clear();
  index_file_.clear();
  last_update_.clear();
  total_records_ = 0;
  field_count_ = 0;
  record_length_ = 0;
  ShowPanel(13);
  Colour(kWhite, kBlue);
  PrintAt(10, 21, Displayed(table_file, "DBF") + string(texts::kDeleted));
  PrintAt(12, 21, Displayed(index_file, "NDX") + string(texts::kDeleted));
  WaitKey();
}

// --- The main sequence -------------------------------------------------------------

void Tour::Run() {
  Colour(kWhite, kBlue);
  TitleScreen();
  out_.ClearScreen();

  ShowPanel(0);  // introduction
  WaitKey();

  ShowPanel(1);  // the table built and filled
  // The file names are set before BuildTable, which opens the table by name.
  table_file_ = texts::kTableFile;
  index_file_ = texts::kIndexFile;
  Heading(14);
  out_.Print(string(texts::kNaturalOrderHeading));
  Colour(kBlack, kWhite);
  out_.Print(string(texts::kNaturalOrderMark));
  Colour(kBrightWhite, kBlack);
  out_.Print(string(texts::kNaturalOrderEnd));
  BuildTable();
  FillTable();
  WaitKey();

  // The table is opened and its status read before ShowPanel(2), so that the panel shows the new
  // values.
  OpenForStatus();  // the table's status and fields
  ShowPanel(2);
  Heading(18);
  out_.Print(string(texts::kFieldsHeading));
  ShowFields();
  WaitKey();

  // Only the panel text changes, so the field list from stage 2 stays on screen.
  PanelText(3);  // the index, over the field list
  BuildIndex();

  ShowPanel(4);  // the table in index order
  Heading(18);
  out_.Print(string(texts::kIndexedHeading));
  Colour(kBlack, kWhite);
  out_.Print(" " + key_expression_ + " ");
  Colour(kBrightWhite, kBlack);
  out_.Print(string(texts::kIndexedEnd));
  ListByIndex(string(texts::kRecordListing));
  WaitKey();

  AddRecord();  // stage 5

  ShowPanel(6);  // the new key
  Heading(18);
  out_.Print(string(texts::kKeyAddedHeading));
  // Marking the new record highlights its key in the listing that follows.
  marked_record_ = record_number_;
  ListKeys();
  WaitKey();

  FindRecord();  // stage 7
  EditRecord();  // stage 8

  ShowPanel(9);  // the edited record
  Heading(15);
  out_.Print(string(texts::kWrittenHeading));
  marked_record_ = record_number_;
  listing_expression_ = texts::kRecordListing;
  ListByIndex(listing_expression_);
  WaitKey();

  ShowPanel(10);  // its key
  Heading(15);
  out_.Print(index_message_);
  marked_record_ = record_number_;
  ListKeys();
  WaitKey();

  ListSelected();  // stage 11

  ShowPanel(12);  // closing
  Heading(18);
  out_.Print(string(texts::kCloseHeading));
  Colour(kWhite, kBlue);
  PrintAt(10, 21, Displayed(table_file_, "DBF"));
  PrintAt(12, 21, Displayed(index_file_, "NDX"));
  WaitKey();

  CloseAndDelete();  // stage 13

  ShowPanel(texts::kLastPanel);
  WaitKey();
  ClearScreenAtEnd();
}

// Closes what a tour that ended early left open, so that no record or key
// written in buffered mode is lost.
void Tour::CloseOpenFiles() {
  // The status is ignored. The table is closed in force mode.
  int16_t status = kOk;
  if (index_handle_ != 0) CloseNDX(index_handle_, status);
  const int16_t close_mode = kCloseForce;
  if (table_handle_ != 0) CloseDBF(table_handle_, status, close_mode);
}

}  // namespace

TourResult RunTour(Screen& screen, CommandShell& shell) {
  Tour tour(screen, shell);
  TourResult result;
  try {
    tour.Run();
  } catch (const ProgramEnd& end) {
    result = end.result;
  } catch (const InputEnded&) {
    // Any other exception passes through without CloseOpenFiles being called.
    result.ending = TourEnding::kInputEnded;
  }
  // This runs after every ending caught here, a finished tour included.
  tour.CloseOpenFiles();
  return result;
}

}  // namespace orvane::demo
