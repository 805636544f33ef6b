// dbtour: the guided demonstration of the library's calls. The tour itself
// is not part of this build yet; this program says what it will show.
#include <cstdio>

int main() {
  std::puts("DEMONSTRATION OF FILE ACCESS LIBRARY CALLS");
  std::puts("");
  std::puts("The guided tour is not part of this build yet. When it is, it will build a");
  std::puts("seven-field address table, index it on a key you type, list it in index");
  std::puts("order, add, find and edit records, list them through an expression you type,");
  std::puts("and finally close and delete both files.");
  return 0;
}
