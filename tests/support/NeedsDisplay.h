// Tests that need an OpenGL context or the X11 display fail without one, since
// scripts/test always gives them both. Only a machine that says it has no display, with
// VELMORA_TEST_NO_DISPLAY=1 in the environment, skips them instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool ToldThereIsNoDisplay()
{
    const char* value = std::getenv("VELMORA_TEST_NO_DISPLAY");
    return value && std::strcmp(value, "1") == 0;
}

// Ends the test when have is false: a skip where no display was announced, else a failure.
#define VELMORA_NEEDS_DISPLAY(have, what)                                                          \
    do                                                                                             \
    {                                                                                              \
        if (!(have))                                                                               \
        {                                                                                          \
            if (ToldThereIsNoDisplay())                                                            \
            {                                                                                      \
                GTEST_SKIP() << what << " (VELMORA_TEST_NO_DISPLAY=1)";                            \
            }                                                                                      \
            else                                                                                   \
            {                                                                                      \
                FAIL() << what << "; a machine without a display sets VELMORA_TEST_NO_DISPLAY=1";  \
            }                                                                                      \
        }                                                                                          \
    } while (false)
