// Everything the tour shows or stores that is text: panels, headings,
// prompts, the title and closing screens, the field definitions and the
// sample records. The stages (tour.cpp) only place these texts.
//
// The texts are the tour's as they have always been shown, trailing blanks,
// spellings and all: they are kept on purpose, not to be tidied. The title
// screen's notice and the closing screen's last lines speak for this project.
#ifndef ORVANE_DEMO_TOUR_TEXTS_H_
#define ORVANE_DEMO_TOUR_TEXTS_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace orvane::demo::texts {

// Code page 437 characters the screens are drawn with.
constexpr char kShade = '\xB1';            // 177 medium shade
constexpr char kSingleLine = '\xC4';       // 196 single horizontal line
constexpr char kDoubleLine = '\xCD';       // 205 double horizontal line
constexpr char kDoubleVertical = '\xBA';   // 186 double vertical line
constexpr char kTopLeft = '\xC9';          // 201
constexpr char kTopRight = '\xBB';         // 187
constexpr char kBottomLeft = '\xC8';       // 200
constexpr char kBottomRight = '\xBC';      // 188
constexpr char kBlock = '\xDB';            // 219 full block
constexpr char kBullet = '\xF9';           // 249 small bullet
constexpr char kTriangle = '\x10';         // 16 right-pointing triangle

// --- Files and fields ----------------------------------------------------

constexpr std::string_view kTableFile = "ADDRDBF@.DMO";
constexpr std::string_view kIndexFile = "ADDRNDX@.DMO";

struct FieldDefinition {
  std::string_view name;
  std::string_view type;
  int16_t length;
};

constexpr std::array<FieldDefinition, 7> kFields = {{
    {"FNAME", "C", 8},
    {"LNAME", "C", 12},
    {"ADDRESS", "C", 21},
    {"CITY", "C", 13},
    {"STATE", "C", 3},
    {"ZIP", "C", 6},
    {"PHONE", "C", 13},
}};

// The seven fields side by side at their lengths, 76 characters, in no
// field's order.
extern const std::array<std::string_view, 7> kSampleRecords;

// --- Title screen ----------------------------------------------------------

// The library's name in large letters, rows 3 to 13 from column 7; '#' marks
// a block character.
extern const std::array<std::string_view, 11> kLogo;
constexpr std::string_view kTrademark = "TM";
constexpr std::string_view kTitleLibrary = "    DATABASE LIBRARY";
constexpr std::string_view kTitleHost = "For Microsoft QuickBASIC";
constexpr std::string_view kTitleDemonstration = "DEMONSTRATION OF FILE ACCESS LIBRARY CALLS";
constexpr std::string_view kTitleDate = "September 1, 1988";
extern const std::array<std::string_view, 2> kCopyrightNotice;  // rows 22 and 23, centred
constexpr std::string_view kPressAnyKey = "Press any key to continue...";

// --- Status screen and panels --------------------------------------------

constexpr std::string_view kBanner = " DEMONSTRATION OF Orvane CALLS ";

struct Label {
  int row;
  int column;
  std::string_view text;
};
extern const std::array<Label, 6> kStatusLabels;

// The three lines of panels 0 to 13.
extern const std::array<std::array<std::string_view, 3>, 14> kPanels;
constexpr int kLastPanel = 14;  // the closing screen

constexpr std::string_view kIntroductionTitle = "Introduction to Orvane";
extern const std::array<std::string_view, 5> kIntroduction;
extern const std::array<std::string_view, 9> kClosing;  // from row 7
struct Placed {
  int row;
  int column;
  std::string_view text;
};
extern const std::array<Placed, 3> kProjectContact;

// --- Headings, prompts and messages of the stages ---------------------------

constexpr std::string_view kNaturalOrderHeading = "Here is the file in its natural ";
constexpr std::string_view kNaturalOrderMark = "(record number)";
constexpr std::string_view kNaturalOrderEnd = " order.";
constexpr std::string_view kFieldsHeading = " Field #  Field Name    Type     Length";
constexpr std::string_view kFieldTypeText = "  Character  ";
constexpr std::string_view kKeyPrompt = "Enter a Field Name to use as an Index Key:";
constexpr std::string_view kKeyRefused = " cannot be used to build Index keys.";
constexpr std::string_view kIndexedHeading = "Here is the file indexed in";
constexpr std::string_view kIndexedEnd = "order.";
constexpr std::string_view kAddedHeading = "We have added a new, blank record to the file.";
constexpr std::string_view kEnterData = "Enter some Data into the New Record";
constexpr std::string_view kKeyAddedHeading = "We have evaluated and added the New Record's Key.";
constexpr std::string_view kFindHeading = "Index Keys can be used to Find a particular Record.";
constexpr std::string_view kFindPrompt = "Enter the first few characters of a Key:";
constexpr std::string_view kNotFound = "Matching Key Not Found ";
constexpr std::string_view kFoundHeading = "The First Record found using";
constexpr std::string_view kFoundEnd = "as an index key.";
constexpr std::string_view kEditNow = "You may now Edit this record.";
constexpr std::string_view kKeyUpdated = "And updated the Index File with the Revised Key.";
constexpr std::string_view kKeyUnchanged = "    But the Index Key didn't need updating.";
constexpr std::string_view kWrittenHeading = "We have written the Edited Record to the file.";
constexpr std::string_view kSelectHeading =
    "We can list selected data by building expressions from Field Names.";
constexpr std::string_view kDefaultHint =
    "Or press <CR> to execute: 'Name: ' + CAPS(fname+' '+lname) + phone";
constexpr std::string_view kListPrompt = "Enter a Data Expression to List:";
constexpr std::string_view kListingHeading = "Listing: ";
constexpr std::string_view kCloseHeading = "Orvane will now close and delete the files. ";
constexpr std::string_view kDeleted = " has been closed and deleted.";

// --- Listings --------------------------------------------------------------

constexpr std::string_view kListingPrefix = "STR$(recno()) +'.'+";
constexpr std::string_view kDefaultListing =
    "STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone";
constexpr std::string_view kRecordListing = "record()";
// " points to ", 205, 16 and two blanks.
constexpr std::string_view kKeySuffix = " points to \xCD\x10  ";
constexpr std::string_view kKeyMark = "this is it \xCD\x10";

constexpr std::string_view kDeleteCommand = "DEL ";

}  // namespace orvane::demo::texts

#endif  // ORVANE_DEMO_TOUR_TEXTS_H_
