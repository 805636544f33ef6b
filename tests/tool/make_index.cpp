// Test fixture maker: builds an index over a table with the C++ layer, one
// key per record (deleted ones included), so that the tool's --order and
// find have an index to follow and Perl's XBase an index to walk.
//   make_index TABLE INDEX EXPRESSION
#include <cstdio>
#include <string>

#include "orvane.hpp"

namespace {

int Fail(const char* what, orvane::StatusValue status) {
  std::fprintf(stderr, "make_index: %s: %s (%d)\n", what, std::string(status.text()).c_str(),
               status.code());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_index TABLE INDEX EXPRESSION\n");
    return 2;
  }
  auto table = orvane::Table::Open(argv[1]);
  if (!table) return Fail("open table", table.status());
  auto key = orvane::Expression::Compile(argv[3], &*table);
  if (!key) return Fail("compile", key.status());
  auto blank = key->Evaluate(table->Blank());
  if (!blank) return Fail("evaluate", blank.status());
  orvane::IndexSpec wanted;
  wanted.expression = argv[3];
  const bool numeric = key->type() == 'N';
  wanted.key_length = numeric ? int16_t{8} : static_cast<int16_t>(blank->size());
  wanted.numeric_width = numeric ? int16_t{12} : int16_t{0};
  auto index = orvane::Index::Create(argv[2], wanted);
  if (!index) return Fail("create index", index.status());
  orvane::RecordRange records = table->Records();
  for (const orvane::Record& record : records) {
    auto value = key->Evaluate(record);
    if (!value) return Fail("evaluate", value.status());
    if (auto added = index->Add(*value, record.number()); !added.ok()) return Fail("add", added);
  }
  if (!records.status().ok()) return Fail("read", records.status());
  if (auto closed = index->Close(); !closed.ok()) return Fail("close index", closed);
  return 0;
}
