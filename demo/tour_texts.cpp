// The tour's own texts: the sample records, the title and closing screens and
// the panel lines.
#include "tour_texts.h"

#include "orvane_version.h"

namespace orvane::demo::texts {
namespace {

// Holds the tour's fixed texts: the sample records, the title-screen logo and notice, the status
// labels, the fourteen panels, the introduction and closing screens and the contact lines. Two
// constexpr helpers check line lengths at compile time, and static_asserts apply them to the
// records, the logo and the notice. A wrong-length entry therefore stops the build instead of
// misaligning a screen. Those checked tables are constexpr arrays with internal linkage, and each
// is then copied into the extern const array that tour_texts.h declares. The static_asserts run on
// the constexpr originals, and the rest of the program reads the copies.
constexpr bool AllOfLength(const auto& lines, size_t length) {
  for (std::string_view line : lines) {
    if (line.size() != length) return false;
  }
  return true;
}

// Only an upper bound is checked, so a 40-character line passes a width of 78. An empty array
// passes this check and AllOfLength alike.
constexpr bool AllWithin(const auto& lines, size_t width) {
  for (std::string_view line : lines) {
    if (line.size() > width) return false;
  }
  return true;
}

}  // namespace

// FNAME(8) LNAME(12) ADDRESS(21) CITY(13) STATE(3) ZIP(6) PHONE(13)
// The people and their street addresses are invented, and every telephone
// number lies in 555-0100 to 555-0199, the numbers set aside for fiction:
// no record stands for a real person or rings a real telephone.
constexpr std::array<std::string_view, 7> kRecordLines = {
    "MARGARETHOLLOWAY    14 BIRCHWOOD LANE    SPRINGDALE   AR 72764 (479)555-0131",
    "DENNIS  ABERNATHY   902 QUARRY ROAD      MILLBROOK    NY 12545 (845)555-0178",
    "ROSALINDVOSS        3310 ELM STREET      ASHLAND      OR 97520 (541)555-0112",
    "CALVIN  PETTIGREW   77 HARBOR VIEW DRIVE BRIDGEPORT   CT 06604 (203)555-0164",
    "EUNICE  DRAKE       5 MILL POND COURT    CEDAR RAPIDS IA 52402 (319)555-0195",
    "THEODOREMARCHETTI   1208 SUNSET BOULEVARDTUCSON       AZ 85701 (520)555-0123",
    "AGNES   BRIGHTWATER 460 CANAL STREET     LOWELL       MA 01852 (978)555-0149",
};

//  O          R          V          A          N          E
constexpr std::array<std::string_view, 11> kLogoRows = {
    "  #####    #######    ##     ##     ###     ##     ##  #########",
    " ##   ##   ##    ##   ##     ##    ## ##    ###    ##  ##       ",
    "##     ##  ##     ##  ##     ##   ##   ##   ###    ##  ##       ",
    "##     ##  ##     ##  ##     ##  ##     ##  ## #   ##  ##       ",
    "##     ##  ##    ##    ##   ##   ##     ##  ## ##  ##  ##       ",
    "##     ##  #######     ##   ##   #########  ##  ## ##  #######  ",
    "##     ##  ##  ##      ##   ##   ##     ##  ##   # ##  ##       ",
    "##     ##  ##   ##      ## ##    ##     ##  ##    ###  ##       ",
    "##     ##  ##    ##     ## ##    ##     ##  ##    ###  ##       ",
    " ##   ##   ##     ##     ###     ##     ##  ##     ##  ##       ",
    "  #####    ##     ##      #      ##     ##  ##     ##  #########",
};

// The project's copyright line and licence, as the LICENSE file gives them.
constexpr std::array<std::string_view, 2> kNoticeLines = {
    ORVANE_COPYRIGHT,
    "Free software under the " ORVANE_LICENSE " License",
};

// Two rows of three labels, with the columns 30 apart (1, 31, 61). It is const rather than
// constexpr because the header declares it extern const. The header's declaration gives this
// definition external linkage.
const std::array<Label, 6> kStatusLabels = {{
    {3, 1, "DATA  FILE:"},
    {3, 31, "RECORD LENGTH:"},
    {3, 61, "LAST UPDATE:"},
    {4, 1, "INDEX FILE:"},
    {4, 31, "TOTAL RECORDS:"},
    {4, 61, "DATA FIELDS:"},
}};

// Indexed by panel number 0 to 13, so panel 0's first line is the empty one. kLastPanel (14) names
// the closing screen, which has no entry here: kPanels[kLastPanel] would be out of range.
const std::array<std::array<std::string_view, 3>, 14> kPanels = {{
    {"",
     "In this area we will describe more about what Orvane is doing, and list",
     "the particular Orvane Data Access Library CALLS which have been executed."},
    {"Orvane has automatically built a new database file and filled it with records,",
     "completely under program control. The records have no special order.",
     "CALLS: OpenDBF(), DefineSTR(), CommitSTR(), PutREC()"},
    {"The database header holds the definition of fields, data types, and lengths.",
     "The other status information shown above is also stored in the database header.",
     "CALLS: StatusDBF(), ReturnSTR()"},
    {"Indexing a database lets us view our records in any order we wish.",
     "An index is built by declaring an expression which will be used to",
     "create keys which are sorted and stored in an index file."},
    {"Index expressions can be built out of fields, literals, and functions. Orvane's",
     "Expression Evaluator accepts Basic and dBASE syntax, operators, and functions.",
     "CALLS: OpenNDX(), CompEXP(), EvalEXP(), GetREC(), AddKEY()"},
    {"It is easy to add new records to the database. You can develop even more",
     "powerful screen formatting and data validation routines.",
     "CALLS: PutFLD(), PutREC()"},
    {"Whenever a record is added, a new key should be added for each associated index",
     "file. It is unnecessary to re-index the whole file, Orvane can add a single key.",
     "CALLS: EvalEXP(), AddKEY()"},
    {"You can enter either the full key or just a partial key. Orvane will find the",
     "first key which matches. The found key points to the desired database record.",
     "CALLS: GetKEY()"},
    {"After locating the desired record, you can read it, change it, and then write",
     "it back to the file.",
     "CALLS: GetREC(), GetFLD(), PutFLD(), PutREC()"},
    {"Orvane can write a record back to the file either by buffering it in memory",
     "or by writing it immediately to disk. Any database record is always available.",
     "CALLS: PutREC(), GetREC()"},
    {"If a record is changed, the index key(s) based upon may need updating as well.",
     "Orvane handles the maintenance of index files easily.",
     "CALLS: DeleteKEY(), AddKEY()"},
    {"Orvane provides the facility to extract any data from the database. Data",
     "expressions can either select or format record information.",
     "CALLS: CompEXP(), GetREC(), EvalEXP()"},
    {"When your program is finished using the database and index files, Orvane will",
     "write all pending records to disk and close the file.",
     "CALLS: CloseDBF(), CloseNDX()"},
    {"QuickBASIC lets you ``SHELL OUT'' to execute other programs or",
     "any DOS command. Our program has DELeted the database and index files",
     "it created."},
}};

// Each line starts with two blanks, which indent the text inside its screen.
const std::array<std::string_view, 5> kIntroduction = {
    "  This program uses a simple database and index to demonstrate Orvane's calls.",
    "  By referring to the Basic source code for this program, you can see Orvane",
    "  perform particular tasks and how easily Orvane provides complete control",
    "  over your files.  Without much additional effort you can achieve far",
    "  more useful tasks than shown in this brief demonstration.",
};

// Nine lines drawn from row 7, so they fill rows 7 to 15. The empty sixth line leaves row 12
// blank. The contact lines follow separately at rows 21 to 23.
const std::array<std::string_view, 9> kClosing = {
    "  We hope you have found this demonstration of Orvane's File Access Library",
    "  useful and informative.  If you bring up the source file for this program",
    "  with ``QB DBTOUR'' you can see how calls to Orvane's routines will fit",
    "  seamlessly into your application programs. However, without Orvane itself,",
    "  QuickBASIC cannot compile or execute the source program.",
    "",
    "  Should you have further questions about Orvane's capabilities, or wish to",
    "  report a problem, the lines below tell you where to turn.",
    "                              Thank You",
};

// The project, where its documentation lives and where problems go.
const std::array<Placed, 3> kProjectContact = {{
    {21, 30, "Orvane Database Library"},
    {22, 20, "Documentation: man orvane, and the README of the source tree"},
    {23, 20, "Report problems through the project's issue tracker"},
}};

// 76 is the sum of the field lengths in kFields: 8+12+21+13+3+6+13. A record whose length differs
// would put every later field at the wrong offset.
static_assert(AllOfLength(kRecordLines, 76), "a sample record is not 76 characters");
// Every row must be 64 characters, so that, drawn from column 7, each ends at column 70 and the
// letters stay aligned.
static_assert(AllOfLength(kLogoRows, 64), "the logo's rows differ in length");
static_assert(AllWithin(kNoticeLines, 78), "a notice line is wider than the title screen's frame");

// The copies carry the same string views, pointing at the same literals, as the arrays checked
// above, so the exported names hold the checked content.
const std::array<std::string_view, 7> kSampleRecords = kRecordLines;
const std::array<std::string_view, 11> kLogo = kLogoRows;
const std::array<std::string_view, 2> kCopyrightNotice = kNoticeLines;

}  // namespace orvane::demo::texts
