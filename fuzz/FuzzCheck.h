#pragma once

#include <cstdio>
#include <cstdlib>

// A property a harness holds the code to: when it fails, the input is a finding, so the run
// stops where libFuzzer (or the corpus runner) keeps the input and prints the stack.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
