// Table record input and output, side by side with shapelib's DBF code on
// the same data: N records of the demonstration's 77-byte address table
// (seven character fields), appended, read in order and read at random, in
// buffered and immediate mode. Prints one line per phase:
//   phase N ns_per_record
// The buffered phases run twice, each in a process of its own so that the
// engine's pool is made afresh: with the default pool (DBPOOL unset, 64 KB)
// and with the largest pool DBPOOL gives (DBPOOL=65535: as much as the
// host's heap allows, 512 KB); the second run's phases end in "-pool-max".
// Times are the process's CPU time (system calls included), so that other
// work on a shared machine does not count. shapelib has no record call: its phases write or read the seven fields of
// each record, which is what a record costs there. The "-fields" phases add
// the seven PutFLD / GetFLD calls per record to ours, for the same view.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <shapefil.h>

#include "bench_support.h"
#include "orvane.h"

namespace {

namespace bench = orvane::bench;

constexpr uint32_t kRecords = 200000;
constexpr int kFields = 7;
constexpr int kLengths[kFields] = {8, 12, 21, 13, 3, 6, 13};
constexpr const char* kNames[kFields] = {"FNAME", "LNAME", "ADDRESS", "CITY",
                                         "STATE", "ZIP",   "PHONE"};
constexpr size_t kRecordLength = 77;

// The data, made once: each record as the table holds it, and its fields
// as NUL-terminated texts for shapelib.
struct Data {
  std::vector<char> records;  // kRecords * 77
  std::vector<char> fields;   // kRecords * 7 fields, each padded and NUL-ended
  std::vector<uint32_t> random_order;
};

size_t FieldTextSize() {
  size_t size = 0;
  for (int length : kLengths) size += length + 1;
  return size;
}

Data MakeData() {
  static const char* const kFirst[] = {"ANNE", "BOB", "CARL", "DORA", "EVA", "FRED", "GINA"};
  static const char* const kLast[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES"};
  static const char* const kCity[] = {"SPRINGFIELD", "RIVERTON", "LAKESIDE", "HILLVIEW"};
  Data d;
  d.records.resize(kRecords * kRecordLength);
  d.fields.resize(kRecords * FieldTextSize());
  std::mt19937 random(1988);
  for (uint32_t i = 0; i < kRecords; ++i) {
    char values[kFields][32];
    std::snprintf(values[0], 32, "%s", kFirst[random() % 7]);
    std::snprintf(values[1], 32, "%s", kLast[random() % 6]);
    std::snprintf(values[2], 32, "%u MAIN STREET", static_cast<unsigned>(random() % 9999));
    std::snprintf(values[3], 32, "%s", kCity[random() % 4]);
    std::snprintf(values[4], 32, "CA");
    std::snprintf(values[5], 32, "%05u", static_cast<unsigned>(random() % 99999));
    std::snprintf(values[6], 32, "(555)%03u-%04u", static_cast<unsigned>(random() % 1000),
                  static_cast<unsigned>(random() % 10000));
    char* record = &d.records[i * kRecordLength];
    char* text = &d.fields[i * FieldTextSize()];
    *record++ = ' ';
    for (int f = 0; f < kFields; ++f) {
      std::snprintf(record, kLengths[f] + 1, "%-*s", kLengths[f], values[f]);
      std::memcpy(text, record, kLengths[f]);
      text[kLengths[f]] = '\0';
      record += kLengths[f];
      text += kLengths[f] + 1;
    }
  }
  d.random_order.resize(kRecords);
  for (uint32_t& n : d.random_order) n = static_cast<uint32_t>(random() % kRecords);
  return d;
}

// The CPU time this process has used, in ns: on a machine shared with other
// work the figures then count our own work only, system calls included.
// Times `work` over kRecords records and prints its line.
template <typename Work>
void Phase(const std::string& name, Work&& work) {
  if (!bench::PhaseSelected(name)) return;
  const uint64_t check = bench::TimePhase(name, kRecords, work);
  if (check == 0) std::fprintf(stderr, "%s: nothing was read\n", name.c_str());
}

void Fail(const char* call, int16_t status) {
  std::fprintf(stderr, "%s failed with status %d\n", call, status);
  std::exit(1);
}

int16_t CreateAddressTable(const char* name, int16_t mode) {
  int16_t handle = 0, status = 0, type = orvane::kLayoutDbase3;
  orvane::OpenDBF(handle, status, name, type, mode);
  if (status != orvane::kOk) Fail("OpenDBF", status);
  for (int f = 0; f < kFields; ++f) {
    int16_t number = 0;
    orvane::DefineSTR(handle, status, number, kNames[f], "C", static_cast<int16_t>(kLengths[f]), 0);
    if (status != orvane::kOk) Fail("DefineSTR", status);
  }
  orvane::CommitSTR(handle, status);
  if (status != orvane::kOk) Fail("CommitSTR", status);
  return handle;
}

int16_t OpenTable(const char* name, int16_t mode) {
  int16_t handle = 0, status = 0, type = 0;
  orvane::OpenDBF(handle, status, name, type, mode);
  if (status != orvane::kOk) Fail("OpenDBF", status);
  return handle;
}

void CloseTable(int16_t& handle) {
  int16_t status = 0;
  orvane::CloseDBF(handle, status, orvane::kCloseNormal);
  if (status != orvane::kOk) Fail("CloseDBF", status);
}

// The six record phases of one mode (and, buffered, the field phases).
void OrvanePhases(const Data& d, bool buffered, const std::string& suffix) {
  const char* file = buffered ? "ORV_BUF.DBF" : "ORV_IMM.DBF";
  const int16_t mode_bit = buffered ? orvane::kModeBuffered : 0;
  const std::string kind = buffered ? "buffered" : "immediate";
  std::string record(kRecordLength, ' ');

  Phase("append-" + kind + suffix, [&] {
    int16_t handle = CreateAddressTable(file, orvane::kModeCreateReplace | mode_bit);
    int16_t status = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
      record.assign(&d.records[i * kRecordLength], kRecordLength);
      double number = 0;
      orvane::PutREC(handle, status, number, record);
      if (status != orvane::kOk) Fail("PutREC", status);
    }
    CloseTable(handle);
    return uint64_t{1};
  });
  auto read = [&](bool random) {
    int16_t handle = OpenTable(file, mode_bit);
    int16_t status = 0;
    uint64_t check = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
      const double number = (random ? d.random_order[i] : i) + 1.0;
      orvane::GetREC(handle, status, number, record);
      if (status != orvane::kOk) Fail("GetREC", status);
      check += static_cast<unsigned char>(record[1 + (i % 70)]);
    }
    CloseTable(handle);
    return check;
  };
  Phase("read-seq-" + kind + suffix, [&] { return read(false); });
  Phase("read-random-" + kind + suffix, [&] { return read(true); });
  if (!buffered) return;

  Phase("append-buffered-fields" + suffix, [&] {
    int16_t handle = CreateAddressTable("ORV_FLD.DBF", orvane::kModeCreateReplace | mode_bit);
    int16_t status = 0;
    std::string name, value;
    for (uint32_t i = 0; i < kRecords; ++i) {
      const char* text = &d.fields[i * FieldTextSize()];
      for (int16_t f = 1; f <= kFields; ++f) {
        value.assign(text, kLengths[f - 1]);
        text += kLengths[f - 1] + 1;
        int16_t number = f;
        orvane::PutFLD(handle, status, number, name, value, record);
      }
      double number = 0;
      orvane::PutREC(handle, status, number, record);
      if (status != orvane::kOk) Fail("PutREC", status);
    }
    CloseTable(handle);
    return uint64_t{1};
  });
  Phase("read-seq-buffered-fields" + suffix, [&] {
    int16_t handle = OpenTable("ORV_FLD.DBF", mode_bit);
    int16_t status = 0;
    uint64_t check = 0;
    std::string name, value;
    for (uint32_t i = 0; i < kRecords; ++i) {
      orvane::GetREC(handle, status, i + 1.0, record);
      for (int16_t f = 1; f <= kFields; ++f) {
        int16_t number = f;
        orvane::GetFLD(handle, status, number, name, value, record);
        check += value.size();
      }
    }
    CloseTable(handle);
    return check;
  });
}

void ShapelibPhases(const Data& d) {
  const char* file = "shp_addr.dbf";
  Phase("shapelib-append", [&] {
    DBFHandle dbf = DBFCreate(file);
    for (int f = 0; f < kFields; ++f) DBFAddField(dbf, kNames[f], FTString, kLengths[f], 0);
    for (uint32_t i = 0; i < kRecords; ++i) {
      const char* text = &d.fields[i * FieldTextSize()];
      for (int f = 0; f < kFields; ++f) {
        DBFWriteStringAttribute(dbf, static_cast<int>(i), f, text);
        text += kLengths[f] + 1;
      }
    }
    DBFClose(dbf);
    return uint64_t{1};
  });
  auto read = [&](bool random) {
    DBFHandle dbf = DBFOpen(file, "rb");
    uint64_t check = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
      const int n = static_cast<int>(random ? d.random_order[i] : i);
      for (int f = 0; f < kFields; ++f) check += std::strlen(DBFReadStringAttribute(dbf, n, f));
    }
    DBFClose(dbf);
    return check;
  };
  Phase("shapelib-read-seq", [&] { return read(false); });
  Phase("shapelib-read-random", [&] { return read(true); });
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  std::printf("# buffered phases: default pool (DBPOOL unset); \"-pool-max\": DBPOOL=65535\n");
  const bench::WorkDirectory work("table-bench");
  const Data data = MakeData();

  bench::InChild([&] {
    ::unsetenv("DBPOOL");
    OrvanePhases(data, true, "");
    OrvanePhases(data, false, "");
  });
  bench::InChild([&] {
    ::setenv("DBPOOL", "65535", 1);
    OrvanePhases(data, true, "-pool-max");
  });
  ShapelibPhases(data);

  return 0;
}
