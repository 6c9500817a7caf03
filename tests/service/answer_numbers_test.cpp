/*
 * Checks that intValue and integerValue read the integer at the start of a text, skipping leading
 * spaces, taking one sign and stopping at the first non-digit. They give 0 when no digit follows,
 * and clamp overflow to the 32-bit and 64-bit limits instead of wrapping.
 */
#include "service/answer_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct IntegerCase {
    std::string text;
    std::int32_t asInt;
    std::int64_t asInteger;
};

TEST(AnswerNumbers, LeadingIntegersSaturateAtTheirWidth) {
    constexpr auto kInt32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto kInt32Min = std::numeric_limits<std::int32_t>::min();
    constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
    constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
    // For example, "2147483648" is one past the 32-bit maximum, so intValue clamps it while
    // integerValue returns it exactly.
    const IntegerCase cases[] = {
        {"900.mp4", 900, 900},
        {"  -12abc", -12, -12},
        {"+7", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"2147483648", kInt32Max, 2147483648},
        {"-2147483649", kInt32Min, -2147483649},
        {"1766012400123", kInt32Max, 1766012400123},
        {"9223372036854775807", kInt32Max, kInt64Max},
        {"9223372036854775808", kInt32Max, kInt64Max},
        {"-9223372036854775808", kInt32Min, kInt64Min},
        {"-99999999999999999999999", kInt32Min, kInt64Min},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service::intValue(c.text), c.asInt) << c.text;
        EXPECT_EQ(service::integerValue(c.text), c.asInteger) << c.text;
    }
}

}  // namespace
