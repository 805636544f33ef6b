// Expression compilation and evaluation over N records of the
// demonstration's address table (seven character fields) plus one numeric
// field. Prints one line per phase:
//   phase N ns_per_eval
// expr-compile compiles the demonstration's default listing expression;
// expr-eval-listing evaluates it per record, expr-eval-key evaluates
// LNAME+FNAME per record, expr-eval-numeric a numeric expression over the N
// field. The heap allocations each evaluation makes (counted by this
// program's operator new) go to stderr: evaluation allocates nothing per
// instruction, and with result and record strings reused, nothing at all.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "orvane.h"

namespace {

uint64_t allocations = 0;

}  // namespace

void* operator new(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using orvane::kOk;

constexpr uint32_t kRecords = 100000;
constexpr uint32_t kCompiles = 200000;
constexpr const char* kListing = "STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone";
constexpr const char* kKey = "LNAME+FNAME";
constexpr const char* kNumeric = "AMOUNT * 1.5 - INT(AMOUNT / 3) + 2";

struct Field {
  const char* name;
  const char* type;
  int16_t length;
  int16_t decimals;
};
constexpr Field kFields[] = {{"FNAME", "C", 8, 0},    {"LNAME", "C", 12, 0},
                             {"ADDRESS", "C", 21, 0}, {"CITY", "C", 13, 0},
                             {"STATE", "C", 3, 0},    {"ZIP", "C", 6, 0},
                             {"PHONE", "C", 13, 0},   {"AMOUNT", "N", 10, 2}};

void Check(const char* call, int16_t status) {
  if (status == kOk) return;
  std::fprintf(stderr, "%s failed with status %d\n", call, status);
  std::exit(1);
}

template <typename Work>
void Phase(const char* name, uint32_t count, Work&& work) {
  const uint64_t before = allocations;
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto stop = std::chrono::steady_clock::now();
  const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
  std::printf("%s %u %.1f\n", name, count, ns / count);
  std::fflush(stdout);
  std::fprintf(stderr, "%s allocations_per_eval %.3f\n", name,
               static_cast<double>(allocations - before) / count);
}

// Builds the table and gives its handle and every record as GetREC reads it.
int16_t MakeTable(std::vector<std::string>& records) {
  int16_t handle = 0, status = 0, type = orvane::kLayoutDbase3;
  orvane::OpenDBF(handle, status, "EXPRBNCH", type,
                  orvane::kModeCreateReplace + orvane::kModeBuffered);
  Check("OpenDBF", status);
  for (const Field& f : kFields) {
    int16_t number = 0;
    orvane::DefineSTR(handle, status, number, f.name, f.type, f.length, f.decimals);
    Check("DefineSTR", status);
  }
  orvane::CommitSTR(handle, status);
  Check("CommitSTR", status);
  static const char* const kFirst[] = {"ANNE", "BOB", "CARL", "DORA", "EVA", "FRED", "GINA"};
  static const char* const kLast[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES"};
  std::mt19937 random(1988);
  char record[128];
  for (uint32_t i = 0; i < kRecords; ++i) {
    std::snprintf(record, sizeof record, " %-8s%-12s%-21s%-13s%-3s%-6s%-13s%10.2f",
                  kFirst[random() % 7], kLast[random() % 6], "1 MAIN STREET", "SPRINGFIELD",
                  "CA", "90210", "(555)123-4567", static_cast<double>(random() % 1000000) / 100.0);
    double number = 0;
    orvane::PutREC(handle, status, number, record);
    Check("PutREC", status);
  }
  records.resize(kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) {
    orvane::GetREC(handle, status, i + 1.0, records[i]);
    Check("GetREC", status);
  }
  return handle;
}

void EvaluatePhase(const char* name, int16_t handle, const char* text,
                   const std::vector<std::string>& records) {
  int16_t status = 0;
  std::string compiled, type, result;
  orvane::CompEXP(handle, status, text, compiled, type);
  Check("CompEXP", status);
  size_t total = 0;
  Phase(name, kRecords, [&] {
    for (uint32_t i = 0; i < kRecords; ++i) {
      orvane::EvalEXP(status, compiled, i + 1.0, records[i], result);
      total += result.size();
    }
  });
  Check("EvalEXP", status);
  if (total == 0) std::fprintf(stderr, "%s: empty results\n", name);
}

}  // namespace

int main() {
  const orvane::bench::WorkDirectory work("expr-bench");

  std::vector<std::string> records;
  const int16_t handle = MakeTable(records);

  int16_t status = 0;
  std::string compiled, type;
  Phase("expr-compile", kCompiles, [&] {
    for (uint32_t i = 0; i < kCompiles; ++i) orvane::CompEXP(handle, status, kListing, compiled, type);
  });
  Check("CompEXP", status);
  EvaluatePhase("expr-eval-listing", handle, kListing, records);
  EvaluatePhase("expr-eval-key", handle, kKey, records);
  EvaluatePhase("expr-eval-numeric", handle, kNumeric, records);

  int16_t closing = handle;
  orvane::CloseDBF(closing, status, orvane::kCloseNormal);
  return 0;
}
