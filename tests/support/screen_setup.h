// A screen's set-up with its first zeroed allocation failing (the record),
// then its second (the title's text, inside the engine): each fails with its
// report, and the clean-up that follows frees what was made, which the leak
// checker sees. Needs a started engine with the shared fonts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/failing_calloc.h"
#include "tests/support/log_capture.h"

inline void expect_setup_fails_per_allocation(bool (*setup)(), void (*cleanup)(), const std::string& tag) {
    log_capture log;
    for (int succeeding : {0, 1}) {
        bool set_up = true;
        {
            failing_calloc fails(succeeding);
            set_up = setup();
        }
        EXPECT_FALSE(set_up) << tag << " with " << succeeding << " allocations";
        cleanup();
    }
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u) << tag;
    EXPECT_EQ(errors[0].rfind("ERROR: [" + tag + "] Memory allocation failed, error: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("ERROR: [ENGINE] Creating the text failed, error: ", 0), 0u) << errors[1];
}
