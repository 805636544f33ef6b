// The code page a table's text is read in, on hand-made tables: every
// language driver id, every form of .cpg file map software writes, the order
// the clues are tried in (the caller's name, the .cpg file, the language
// driver, the text, CP437), a label the bytes contradict, and decoding —
// multi-byte pages, bytes that name no character, a character cut off by the
// field's end. The expected pages are what GDAL and dbfread decode the same
// tables in (see LanguageDriverIdsReadAsTheirCodePage).
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "orvane_reader.h"
#include "tests/reader/table_builder.h"

namespace orvane::testing {
namespace {

// The bytes the decode test expects once for each byte, or cut-off character, that names no
// character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Width of the single TEXT field in Make. Every text, once encoded, must fit in it, because
// records are padded with blanks up to it.
constexpr uint8_t kWidth = 60;

// `utf8` in code page `page`, through iconv; fails the test when it has no form there.
std::string Encode(const std::string& page, std::string_view utf8) {
  const iconv_t handle = iconv_open(page.c_str(), "UTF-8");
  EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1)) << page;
  // An unknown page gives an empty string, so the calling loop records the failure and goes on to
  // its next case.
  if (handle == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(utf8.size() * 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t to_left = out.size();
  // iconv returns (size_t)-1 when a character has no form in the target page. That is what the
  // check below reports.
  const size_t done = iconv(handle, &in, &in_left, &to, &to_left);
  iconv_close(handle);
  EXPECT_NE(done, static_cast<size_t>(-1)) << utf8 << " has no form in " << page;
  out.resize(out.size() - to_left);
  return out;
}

// Converts UTF-8 to UTF-8: any sequence that is not valid UTF-8 makes iconv fail or stop before
// the end of the input.
bool ValidUtf8(std::string_view text) {
  const iconv_t handle = iconv_open("UTF-8", "UTF-8");
  std::string copy(text), out(text.size() + 4, '\0');
  char* in = copy.data();
  size_t in_left = copy.size();
  char* to = out.data();
  size_t to_left = out.size();
  const size_t done = iconv(handle, &in, &in_left, &to, &to_left);
  iconv_close(handle);
  // Valid only if the call did not fail and it consumed every input byte.
  return done != static_cast<size_t>(-1) && in_left == 0;
}

// Text fields come back padded with blanks up to the field width, so expected text is compared
// only after the trailing blanks are removed.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A sentence in each code page the language driver table names.
struct Sample {
  const char* page;
  const char* text;
};
// One sentence per page named in kDrivers or in the .cpg forms. Each one uses characters that only
// a correct decoding gives back.
const Sample kSamples[] = {
    {"CP437", "Ça va: ░▒▓ ½ ß"},       {"CP850", "Ça va ÿ ± Ø"},
    {"CP1252", "Québec € “quoted”"},   {"MACINTOSH", "Québec ñ ≠"},
    {"CP865", "Øre æøå ¤"},            {"CP932", "日本語のテキスト"},
    {"CP863", "Québec ¶ è"},           {"CP852", "Łódź žluťoučký"},
    {"CP860", "São Paulo ã õ"},        {"CP866", "Привет, мир"},
    {"CP936", "中文文本"},             {"CP949", "한국어 텍스트"},
    {"CP950", "中文資料"},             {"CP874", "ภาษาไทย"},
    {"CP861", "Íslenska þ ð"},         {"CP737", "Ελληνικά"},
    {"CP857", "Türkçe ş ğ ı"},         {"CP1255", "עברית"},
    {"CP1256", "العربية"},             {"MAC-CYRILLIC", "Привет, мир"},
    {"MAC-CENTRALEUROPE", "Łódź ő"},   {"CP1250", "Łódź žluť ő"},
    {"CP1251", "Привет, мир"},         {"CP1254", "Türkçe ş ğ ı"},
    {"CP1253", "Ελληνικά"},            {"CP1257", "Lietuvių ą ė"},
    {"UTF-8", "Québec ✓ 日本"},        {"ISO-8859-1", "Québec ¤"},
    {"ISO-8859-2", "Łódź ő"},          {"KOI8-R", "Привет, мир"},
};

const char* SampleOf(std::string_view page) {
  for (const Sample& sample : kSamples) {
    if (page == sample.page) return sample.text;
  }
  // The failure is recorded, and the empty text lets the caller's loop go on.
  ADD_FAILURE() << "no sample for " << page;
  return "";
}

// The language driver ids and their code pages, as GDAL's ogr2ogr and
// dbfread decode hand-made tables carrying them (each id was tried with all
// 256 byte values and with text in each candidate page). Where only one of
// them knows an id, its page is taken; 0x57 is CP1252 as dbfread reads it
// (GDAL: ISO-8859-1).
struct DriverCase {
  uint8_t driver;
  const char* page;
};
// Any id missing from this list gets no page from PageOfDriver.
// LanguageDriverIdsReadAsTheirCodePage then expects the text to decide instead.
const DriverCase kDrivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x04, "MACINTOSH"},
    {0x08, "CP865"},  {0x09, "CP437"},  {0x0A, "CP850"},  {0x0B, "CP437"},
    {0x0D, "CP437"},  {0x0E, "CP850"},  {0x0F, "CP437"},  {0x10, "CP850"},
    {0x11, "CP437"},  {0x12, "CP850"},  {0x13, "CP932"},  {0x14, "CP850"},
    {0x15, "CP437"},  {0x16, "CP850"},  {0x17, "CP865"},  {0x18, "CP437"},
    {0x19, "CP437"},  {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"},
    {0x1D, "CP850"},  {0x1F, "CP852"},  {0x22, "CP852"},  {0x23, "CP852"},
    {0x24, "CP860"},  {0x25, "CP850"},  {0x26, "CP866"},  {0x37, "CP850"},
    {0x40, "CP852"},  {0x4D, "CP936"},  {0x4E, "CP949"},  {0x4F, "CP950"},
    {0x50, "CP874"},  {0x57, "CP1252"}, {0x58, "CP1252"}, {0x59, "CP1252"},
    {0x64, "CP852"},  {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},
    {0x6A, "CP737"},  {0x6B, "CP857"},  {0x6C, "CP863"},  {0x78, "CP950"},
    {0x79, "CP949"},  {0x7A, "CP936"},  {0x7B, "CP932"},  {0x7C, "CP874"},
    {0x7D, "CP1255"}, {0x7E, "CP1256"}, {0x86, "CP737"},  {0x87, "CP852"},
    {0x88, "CP857"},  {0x96, "MAC-CYRILLIC"},             {0x97, "MAC-CENTRALEUROPE"},
    {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"},
    {0xCC, "CP1257"},
};

const char* PageOfDriver(unsigned driver) {
  for (const DriverCase& c : kDrivers) {
    if (c.driver == driver) return c.page;
  }
  // A null result means the id names no code page.
  return nullptr;
}

class CodePageTest : public EngineTest {
 protected:
  // A dBASE III table T.DBF with one text field holding each of `texts`
  // (stored bytes), the language driver `driver`, and a T.CPG holding `cpg`
  // unless it is null.
  std::string Make(const std::vector<std::string>& texts, uint8_t driver,
                   const char* cpg = nullptr) {
    TableSpec shape;
    shape.version = 0x03;
    shape.language_driver = driver;
    shape.fields = {{"TEXT", 'C', kWidth}};
    for (const std::string& text : texts) {
      EXPECT_LE(text.size(), kWidth);
      // Each record is a leading blank byte, then the text, then blanks up to kWidth. For example,
      // "plain" becomes 1 + 5 + 55 = 61 bytes. The min keeps the pad count from wrapping around
      // when a text is longer than kWidth; the EXPECT_LE above has already reported that case.
      shape.records.push_back(" " + text + std::string(kWidth - std::min<size_t>(text.size(), kWidth), ' '));
    }
    // Removes any .cpg left from an earlier call, so a call with null cpg really has no .cpg file.
    std::filesystem::remove(dir() / "T.CPG");
    if (cpg != nullptr) WriteFile(dir() / "T.CPG", ToBytes(cpg));
    WriteFile(dir() / "T.DBF", BuildTable(shape));
    return (dir() / "T.DBF").string();
  }
  TableReader Open(const std::string& path, const std::string& encoding = "") {
    TableReader table;
    ReadOptions options;
    // An empty encoding means the caller makes no choice, so the reader goes on to the other
    // clues.
    options.encoding = encoding;
    // EXPECT rather than ASSERT, so a failed open still returns the table and the remaining checks
    // report too.
    EXPECT_EQ(table.Open(path, options), kOk) << table.error();
    return table;
  }
  FieldValue First(TableReader& table, uint32_t record = 1) {
    Record bytes;
    FieldValue value;
    EXPECT_EQ(table.ReadInto(record, bytes), kOk) << table.error();
    // Field 1 is the only field in the tables these tests build.
    EXPECT_EQ(bytes.Value(int16_t{1}, value), kOk);
    // Every decoded value must be valid UTF-8, even when bytes were replaced.
    EXPECT_TRUE(ValidUtf8(value.text)) << value.text;
    return value;
  }
};

TEST_F(CodePageTest, LanguageDriverIdsReadAsTheirCodePage) {
  for (unsigned driver = 0; driver < 256; ++driver) {
    SCOPED_TRACE(driver);
    const char* page = PageOfDriver(driver);
    // A known id gets its page's sample encoded in that page. An unknown id gets ASCII text, which
    // the content check reads as UTF-8.
    const std::string text = page != nullptr ? Encode(page, SampleOf(page)) : "plain text";
    TableReader table = Open(Make({text}, static_cast<uint8_t>(driver)));
    EXPECT_EQ(table.language_driver(), driver);
    if (page == nullptr) {  // no page of its own: the text decides
      EXPECT_EQ(table.code_page(), "UTF-8");
      EXPECT_EQ(table.code_page_source(), CodePageSource::kContent);
      continue;
    }
    EXPECT_EQ(table.code_page(), page);
    EXPECT_EQ(table.code_page_source(), CodePageSource::kLanguageDriver);
    // A label that the bytes agree with leaves no note.
    EXPECT_EQ(table.code_page_note(), "");
    const FieldValue value = First(table);
    EXPECT_EQ(TrimRight(value.text), SampleOf(page));
    EXPECT_FALSE(value.replaced);
  }
}

TEST_F(CodePageTest, CpgFormsMapSoftwareWritesNameTheirCodePage) {
  // Blanks, line ends, a byte order mark, letter case, Windows code page numbers and alias names
  // must all come down to the one page name on the right.
  const std::pair<const char*, const char*> forms[] = {
      {"UTF-8", "UTF-8"},           {"UTF8", "UTF-8"},
      {"utf-8\n", "UTF-8"},         {"UTF-8\r\n", "UTF-8"},
      {"\xEF\xBB\xBFUTF-8", "UTF-8"}, {"65001", "UTF-8"},
      {" utf8 ", "UTF-8"},          {"1252", "CP1252"},
      {"CP1252", "CP1252"},         {"cp1250", "CP1250"},
      {"CP1250\r\n", "CP1250"},     {"windows-1251", "CP1251"},
      {"ANSI 1251", "CP1251"},      {"ANSI 1252", "CP1252"},
      {"ANSI", "CP1252"},           {"ISO-8859-1", "ISO-8859-1"},
      {"iso-8859-2", "ISO-8859-2"}, {"88591", "ISO-8859-1"},
      {"8859-1", "ISO-8859-1"},     {"latin1", "ISO-8859-1"},
      {"28591", "ISO-8859-1"},      {"OEM", "CP437"},
      {"437", "CP437"},             {"850", "CP850"},
      {"866", "CP866"},             {"Big5", "CP950"},
      {"BIG5", "CP950"},            {"950", "CP950"},
      {"SJIS", "CP932"},            {"Shift_JIS", "CP932"},
      {"932", "CP932"},             {"GBK", "CP936"},
      {"GB2312", "CP936"},          {"936", "CP936"},
      {"949", "CP949"},             {"EUC-KR", "CP949"},
      {"KOI8-R", "KOI8-R"},         {"20866", "KOI8-R"},
      {"10000", "MACINTOSH"},
  };
  for (const auto& [form, page] : forms) {
    SCOPED_TRACE(form);
    // The language driver says CP437: the .cpg file comes first.
    TableReader table = Open(Make({Encode(page, SampleOf(page))}, 0x01, form));
    EXPECT_EQ(table.code_page(), page);
    EXPECT_EQ(table.code_page_source(), CodePageSource::kCpgFile);
    EXPECT_EQ(table.code_page_note(), "");
    EXPECT_EQ(TrimRight(First(table).text), SampleOf(page));
  }
}

// The .cpg file is found whatever the letter case of its name or extension.
TEST_F(CodePageTest, TheCpgFileIsFoundWhateverItsLetterCase) {
  for (const char* name : {"town.cpg", "TOWN.CPG", "Town.Cpg"}) {
    SCOPED_TRACE(name);
    // The directory is rebuilt each time, so exactly one spelling of the .cpg name exists beside
    // Town.dbf.
    std::filesystem::remove_all(dir() / "case");
    std::filesystem::create_directory(dir() / "case");
    TableSpec shape;
    shape.version = 0x03;
    shape.fields = {{"NAME", 'C', 12}};
    // Six Cyrillic letters take six bytes in CP1251, and six blanks fill out the 12-byte field.
    shape.records = {" " + Encode("CP1251", "Привет") + std::string(6, ' ')};
    WriteFile(dir() / "case" / "Town.dbf", BuildTable(shape));
    WriteFile(dir() / "case" / name, ToBytes("1251\r\n"));
    TableReader table = Open((dir() / "case" / "Town.dbf").string());
    EXPECT_EQ(table.code_page(), "CP1251");
    EXPECT_EQ(table.code_page_source(), CodePageSource::kCpgFile);
    EXPECT_EQ(TrimRight(First(table).text), "Привет");
  }
}

TEST_F(CodePageTest, ACpgNamingNoCodePageIsIgnoredAndSaid) {
  const std::pair<const char*, const char*> cases[] = {
      {"bogus", "\"bogus\""}, {"", "\"\""}, {"\r\n", "\"\""}, {"UTF-8//TRANSLIT", "UTF-8//"}};
  for (const auto& [cpg, shown] : cases) {
    SCOPED_TRACE(cpg);
    // Driver 0xC9 is CP1251, so the reader falls back to it once the .cpg file is ignored.
    TableReader table = Open(Make({Encode("CP1251", "Привет")}, 0xC9, cpg));
    EXPECT_EQ(table.code_page(), "CP1251");
    EXPECT_EQ(table.code_page_source(), CodePageSource::kLanguageDriver);
    EXPECT_NE(table.code_page_note().find(".cpg"), std::string::npos);
    EXPECT_NE(table.code_page_note().find(shown), std::string::npos) << table.code_page_note();
    EXPECT_NE(table.code_page_note().find("ignored"), std::string::npos);
    EXPECT_EQ(TrimRight(First(table).text), "Привет");
  }
  // Nothing else to go on: the text decides, and the note still says so.
  TableReader table = Open(Make({"Qu\xC3\xA9" "bec"}, 0x00, "bogus"));
  // With driver 0x00 and an ignored .cpg, the only clue left is the UTF-8 text itself.
  EXPECT_EQ(table.code_page(), "UTF-8");
  EXPECT_EQ(table.code_page_source(), CodePageSource::kContent);
  EXPECT_NE(table.code_page_note().find("ignored"), std::string::npos);
}

struct OrderCase {
  const char* what;
  const char* option;
  const char* cpg;        // null: no .cpg file
  uint8_t driver;
  std::string stored;     // the field's bytes
  const char* page;
  CodePageSource source;
};

TEST_F(CodePageTest, OptionThenCpgThenLanguageDriverThenTextThenCp437) {
  const std::string cp1250 = Encode("CP1250", "Łódź");
  // Each case supplies every lower-ranked clue alongside the one being tested. For example,
  // "option first" also has .cpg 1252 and driver 0xC9, yet it must read as CP1250 from the option.
  const OrderCase cases[] = {
      {"option first", "1250", "1252", 0xC9, cp1250, "CP1250", CodePageSource::kOption},
      {"option by iconv name", "ISO-8859-2", "1252", 0xC9, Encode("ISO-8859-2", "Łódź"),
       "ISO-8859-2", CodePageSource::kOption},
      {"option utf-8", "utf-8", "1252", 0xC9, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "UTF-8",
       CodePageSource::kOption},
      {"cpg before driver", "", "1250", 0xC9, cp1250, "CP1250", CodePageSource::kCpgFile},
      {"driver", "", nullptr, 0xC8, cp1250, "CP1250", CodePageSource::kLanguageDriver},
      {"UTF-8 text", "", nullptr, 0x00, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "UTF-8",
       CodePageSource::kContent},
      {"ASCII text", "", nullptr, 0x00, "Lodz", "UTF-8", CodePageSource::kContent},
      {"anything else", "", nullptr, 0x00, Encode("CP437", "Ça va"), "CP437",
       CodePageSource::kDefault},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableReader table = Open(Make({c.stored}, c.driver, c.cpg), c.option);
    EXPECT_EQ(table.code_page(), c.page);
    EXPECT_EQ(table.code_page_source(), c.source);
    EXPECT_STREQ(CodePageSourceName(table.code_page_source()),
                 CodePageSourceName(c.source));
    const FieldValue value = First(table);
    EXPECT_FALSE(value.replaced);
    // The default case stores "Ça va" and the ASCII case stores "Lodz", so only the other cases
    // are compared with "Łódź".
    if (c.source != CodePageSource::kDefault && std::string(c.what) != "ASCII text") {
      EXPECT_EQ(TrimRight(value.text), "Łódź");
    }
  }
}

TEST_F(CodePageTest, AnOptionNamingNoCodePageIsRefused) {
  const std::string path = Make({"x"}, 0x57);
  // Unknown names and iconv suffixes are refused at open with kBadMode, and the error text repeats
  // the name given.
  for (const char* name : {"nonsense", "cp99999", "UTF-8//IGNORE"}) {
    TableReader table;
    ReadOptions options;
    options.encoding = name;
    EXPECT_EQ(table.Open(path, options), kBadMode) << name;
    EXPECT_NE(table.error().find(name), std::string::npos) << table.error();
  }
}

TEST_F(CodePageTest, UTF8TextUnderASingleByteLabelIsReadAsUTF8AndSaid) {
  const std::string utf8 = "Qu\xC3\xA9" "bec";
  struct Case {
    const char* what;
    const char* cpg;
    uint8_t driver;
    const char* named;  // in the note
  } cases[] = {
      {"language driver 0x57", nullptr, 0x57, "0x57"},
      {"language driver 0x03", nullptr, 0x03, "0x03"},
      {".cpg 1252", "1252", 0x00, ".cpg"},
      {".cpg 1252 over a driver", "1252", 0xC9, ".cpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Record 1 is plain ASCII and record 2 holds the UTF-8 bytes. The single-byte label is
    // overruled, and the note names where the label came from: the driver id in hex, or ".cpg".
    TableReader table = Open(Make({"plain", utf8}, c.driver, c.cpg));
    EXPECT_EQ(table.code_page(), "UTF-8");
    EXPECT_EQ(table.code_page_source(), CodePageSource::kContent);
    EXPECT_NE(table.code_page_note().find(c.named), std::string::npos) << table.code_page_note();
    EXPECT_NE(table.code_page_note().find("UTF-8"), std::string::npos);
    EXPECT_EQ(TrimRight(First(table, 2).text), "Québec");
  }
}

// The bytes are believed over a label only on that evidence: no multi-byte
// sequence, a byte that cannot be UTF-8 anywhere, a multi-byte label, or the
// caller's own choice leave the label as it is.
TEST_F(CodePageTest, ALabelStandsWithoutContraryEvidence) {
  const std::string utf8 = "Qu\xC3\xA9" "bec";
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    uint8_t driver;
    const char* option;
    const char* page;
  } cases[] = {
      {"ASCII only", {"plain"}, 0x57, "", "CP1252"},
      {"UTF-8 and a stray byte", {utf8, "Qu\xE9" "bec"}, 0x57, "", "CP1252"},
      {"multi-byte label", {utf8}, 0x13, "", "CP932"},
      {"the caller's choice", {utf8}, 0x00, "cp1252", "CP1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableReader table = Open(Make(c.texts, c.driver), c.option);
    EXPECT_EQ(table.code_page(), c.page);
    // Since the label stands in every case, no note is written.
    EXPECT_EQ(table.code_page_note(), "");
  }
}

struct DecodeCase {
  const char* what;
  const char* cpg;
  std::string stored;
  std::string expected;
  bool replaced;
};

TEST_F(CodePageTest, BytesThatNameNoCharacterBecomeReplacementCharacters) {
  const std::string r(kReplacement);
  const std::string nihon = Encode("CP932", "日本");
  // Replacements are counted per offending byte. The two-byte overlong form gives two, the
  // three-byte surrogate gives three, and a multi-byte character cut off by the field's end gives
  // one. A CP932 lead byte followed by a blank gives one replacement, and the blank is kept.
  const DecodeCase cases[] = {
      {"UTF-8, a stray byte", "UTF-8", "ab\xFF" "cd", "ab" + r + "cd", true},
      {"UTF-8, an overlong form", "UTF-8", "a\xC0\xAF" "b", "a" + r + r + "b", true},
      {"UTF-8, a surrogate", "UTF-8", "a\xED\xA0\x80", "a" + r + r + r, true},
      {"UTF-8, cut by the field's end", "UTF-8", "Qu\xC3", "Qu" + r, true},
      {"CP1252, an undefined byte", "1252", "a\x81" "b", "a" + r + "b", true},
      {"CP932, a lead byte cut off", "932", nihon + "\x93", "日本" + r, true},
      {"CP932, a lead byte and a blank", "932", "\x93 x", r + " x", true},
      {"CP936, sound", "936", Encode("CP936", "中文"), "中文", false},
      {"CP949, sound", "949", Encode("CP949", "한국어"), "한국어", false},
      {"CP950, sound", "950", Encode("CP950", "資料"), "資料", false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec shape;
    shape.version = 0x03;
    // The field width equals the stored size, so no padding blank follows. That is what lets a
    // character end up cut off by the field's end.
    shape.fields = {{"TEXT", 'C', static_cast<uint8_t>(c.stored.size())}};
    shape.records = {" " + c.stored};
    // D.CPG is rewritten on every iteration, so each case is decoded in its own page.
    WriteFile(dir() / "D.CPG", ToBytes(c.cpg));
    WriteFile(dir() / "D.DBF", BuildTable(shape));
    TableReader table = Open((dir() / "D.DBF").string());
    const FieldValue value = First(table);
    EXPECT_EQ(value.text, c.expected);
    EXPECT_EQ(value.replaced, c.replaced);
  }
}

// A memo of many multi-byte characters goes through iconv in pieces: no
// character is cut where one piece ends and the next begins.
TEST_F(CodePageTest, LongMultiByteMemosDecodeWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"CP932", "日本語"}, {"CP936", "中文"}, {"CP949", "한국어"}, {"CP950", "資料"}};
  for (const auto& [page, piece] : cases) {
    SCOPED_TRACE(page);
    std::string source;
    // Writes 100 ASCII "A" and 600 multi-byte pieces. The single-byte "A" shifts where the
    // characters fall relative to the pieces iconv is given.
    for (int i = 0; i < 700; ++i) source += i % 7 == 0 ? "A" : piece;
    std::vector<uint32_t> blocks;
    // BuildFpt fills blocks with the block where each memo starts. That number is stored as digits
    // in the memo field's record.
    WriteFile(dir() / "M.FPT", BuildFpt({Encode(page, source)}, 64, blocks));
    TableSpec shape;
    shape.version = 0xF5;
    shape.fields = {{"NOTES", 'M', 10}};
    shape.records = {" " + Digits10(blocks[0])};
    // The .cpg file names the page in its iconv form, for example "CP932".
    WriteFile(dir() / "M.CPG", ToBytes(page));
    WriteFile(dir() / "M.DBF", BuildTable(shape));
    TableReader table = Open((dir() / "M.DBF").string());
    const FieldValue value = First(table);
    EXPECT_EQ(value.kind, ValueKind::kMemo);
    EXPECT_EQ(value.text, source);
    EXPECT_FALSE(value.replaced);
  }
}

}  // namespace
}  // namespace orvane::testing
