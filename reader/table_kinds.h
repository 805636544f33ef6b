// What the version byte and the language driver byte of a table
// mean: which kind of table, which memo file goes with it, which code page
// its text is in. Tables of constants, looked up; no other file decides these.
#ifndef ORVANE_READER_KINDS_H_
#define ORVANE_READER_KINDS_H_

#include <cstdint>

#include "orvane_reader.h"

namespace orvane::reader {

// How a kind's memo fields point into which memo file.
enum class MemoFormat : uint8_t {
  kDbt3,  // .DBT, 512-byte blocks, text ended by 0x1A
  kDbt4,  // .DBT, blocks with a length header
  kFpt,   // .FPT, typed blocks with a big-endian length
};

struct KindFacts {
  uint8_t version;
  TableKind kind;
  MemoFormat memo;
  bool visual_foxpro;  // I, B, Y, T, V, Q, 0 fields and the back-link area
  bool dbase2;         // the dBASE II layout: an 8-byte fixed header, 16-byte descriptors
};

// The facts for a version byte, or nullptr when the byte names no kind the
// reader knows.
const KindFacts* FindKind(uint8_t version);

// The code page a language driver byte names (an iconv name), or "".
const char* CodePageOf(uint8_t language_driver);

// The memo file's extension for a memo format, in lower case.
const char* MemoExtension(MemoFormat memo);

}  // namespace orvane::reader

#endif  // ORVANE_READER_KINDS_H_
