/*
 * Checks text made from milliseconds: 3,599,960 is 40 ms short of an hour, which only the rounding
 * forms reach.
 */
#include "base/time_text.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TimeText, CarriesRoundingIntoTheHours)
{
    EXPECT_EQ(FormatTimeHms(3'599'960), "0:59:59");
    EXPECT_EQ(FormatTimeHmsRounded(3'599'960), "1:00:00");
    EXPECT_EQ(FormatTimeHmsTenths(3'599'960), "1:00:00.0");
    EXPECT_EQ(FormatTimeHmsMillis(-3'723'045), "-1:02:03.045");
}

} // namespace
} // namespace tolvane
