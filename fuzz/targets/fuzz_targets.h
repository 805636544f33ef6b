// The fuzz targets: each takes arbitrary bytes, drives the public calls with
// them, and must return without crashing, reading or writing out of bounds,
// or hanging, whatever the bytes. libFuzzer runs them (fuzz_main.cpp), and
// the ordinary test suite replays every input kept in fuzz/regressions/.
#ifndef ORVANE_FUZZ_TARGETS_FUZZ_TARGETS_H_
#define ORVANE_FUZZ_TARGETS_FUZZ_TARGETS_H_

#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

// The bytes as a table file: the table check, then open (immediate, then
// buffered), status, every field description, a few records and fields, a
// rewrite, close.
void TableFile(const uint8_t* data, size_t size);
// The bytes as an index file: the tree check, then open (immediate, then
// buffered), every search mode, an add and a delete, close.
void IndexFile(const uint8_t* data, size_t size);
// The bytes as expression text, compiled over a small table and evaluated.
void Expression(const uint8_t* data, size_t size);
// The bytes as a compiled expression and a record string, evaluated.
void Eval(const uint8_t* data, size_t size);

// The bytes as a foreign table (Visual FoxPro, FoxPro, dBASE IV, ...) read
// through TableReader, with sound memo files beside it: every field of its
// first records and of its last.
void TableReaderFile(const uint8_t* data, size_t size);
// The bytes as a memo file (.FPT and .DBT), read through a table of each
// memo-bearing kind whose memo pointers name many blocks.
void MemoStateFile(const uint8_t* data, size_t size);

// Puts the engine back to a fresh process's state, in a private temporary
// directory that becomes the current one.
void FreshEngine();

}  // namespace orvane::fuzz

#endif  // ORVANE_FUZZ_TARGETS_FUZZ_TARGETS_H_
