/*
 * Returns when the condition holds; otherwise prints its description to stderr and aborts.
 */
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

void FuzzTargets::check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
