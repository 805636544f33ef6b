// Orvane's benchmarks: each phase prints `phase N ns_per_item`. The phases of
// the table, index and expression work join here as they are built.
#include <cstdio>

int main() {
  std::printf("no benchmark phases in this build yet\n");
  return 0;
}
