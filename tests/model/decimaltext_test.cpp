// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimaltext.h"

#include <gtest/gtest.h>

namespace {

// Checks that decimal text becomes a number only if the whole string fits the form: an optional
// minus, then digits, within int range.
TEST(DecimalText, TakesOnlyAWholeNumberInRange) {
    struct TCase {
        const char* text;
        std::optional<int> value;
    };
    // 2147483647 is the largest int, so one more gives no value instead of wrapping. Leading zeros
    // stay decimal.
    const TCase cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1x", std::nullopt},
        {"0x10", std::nullopt},
        {"2147483648", std::nullopt},
        {"-", std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
