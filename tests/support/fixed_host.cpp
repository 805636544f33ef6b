// A host for tests with a fixed date and time (all in the header).
#include "tests/support/fixed_host.h"
