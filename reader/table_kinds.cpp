// The version-byte table, the kinds' names and the language-driver table.
#include "table_kinds.h"

#include <array>
#include <cstddef>

namespace orvane::reader {
namespace {

// version kind                             memo file           VFP    dBASE II
constexpr KindFacts kKinds[] = {
    {0x02, TableKind::kDbase2,              MemoFormat::kDbt3,  false, true},
    {0x03, TableKind::kDbase3,              MemoFormat::kDbt3,  false, false},
    {0x83, TableKind::kDbase3Memo,          MemoFormat::kDbt3,  false, false},
    {0x43, TableKind::kDbase4,              MemoFormat::kDbt4,  false, false},
    {0x63, TableKind::kDbase4,              MemoFormat::kDbt4,  false, false},
    {0x8B, TableKind::kDbase4Memo,          MemoFormat::kDbt4,  false, false},
    // Perl's XBase marks the dBASE IV tables with memo it writes so.
    {0x84, TableKind::kDbase4Memo,          MemoFormat::kDbt4,  false, false},
    {0xCB, TableKind::kDbase4Memo,          MemoFormat::kDbt4,  false, false},
    {0xFB, TableKind::kFoxBase,             MemoFormat::kFpt,   false, false},
    {0xF5, TableKind::kFoxPro2Memo,         MemoFormat::kFpt,   false, false},
    {0x30, TableKind::kVisualFoxPro,        MemoFormat::kFpt,   true,  false},
    {0x31, TableKind::kVisualFoxProAutoinc, MemoFormat::kFpt,   true,  false},
    {0x32, TableKind::kVisualFoxProVarchar, MemoFormat::kFpt,   true,  false},
};

// Indexed by TableKind.
constexpr const char* kKindNames[] = {
    "dBASE II",
    "dBASE III",
    "dBASE III with memo",
    "dBASE IV",
    "dBASE IV with memo",
    "FoxBASE",
    "FoxPro 2 with memo",
    "Visual FoxPro",
    "Visual FoxPro with autoincrement",
    "Visual FoxPro with varchar",
};
static_assert(std::size(kKindNames) ==
              static_cast<size_t>(TableKind::kVisualFoxProVarchar) + 1);

struct CodePage {
  uint8_t driver;
  const char* name;
};

// The language driver ids the family's writers (dBASE, FoxPro, Visual FoxPro,
// map software) put at offset 29, each to the code page its text is in. They
// agree with how GDAL and dbfread decode those tables, with one choice: 0x57,
// "Windows ANSI", is CP1252 (GDAL reads it as ISO-8859-1, which differs only
// in 0x80-0x9F, where Windows writers keep the euro sign and curly quotes).
// Ids with no iconv page here (0x68 Kamenicky, 0x69 Mazovia, 0x98 Greek Mac)
// are left out, so such a table is read by its content.
// Language driver  code page
constexpr CodePage kCodePages[] = {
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

// Indexed by MemoFormat.
constexpr const char* kMemoExtensions[] = {"dbt", "dbt", "fpt"};
static_assert(std::size(kMemoExtensions) == static_cast<size_t>(MemoFormat::kFpt) + 1);

}  // namespace

const KindFacts* FindKind(uint8_t version) {
  for (const KindFacts& facts : kKinds) {
    if (facts.version == version) return &facts;
  }
  return nullptr;
}

const char* CodePageOf(uint8_t language_driver) {
  for (const CodePage& page : kCodePages) {
    if (page.driver == language_driver) return page.name;
  }
  return "";
}

const char* MemoExtension(MemoFormat memo) { return kMemoExtensions[static_cast<size_t>(memo)]; }

}  // namespace orvane::reader

namespace orvane {

const char* TableKindName(TableKind kind) {
  return reader::kKindNames[static_cast<size_t>(kind)];
}

}  // namespace orvane
