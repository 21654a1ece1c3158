// What this product is called.
#pragma once

#include <string_view>

namespace tolvane {

constexpr std::string_view kProductName = "Tolvane";
constexpr std::string_view kProductTitle = "Tolvane Disc Burning";
constexpr std::string_view kProductId = "tolvane";
constexpr std::string_view kProductVersion = "15.00";

// Followed by a product id, it names that product's settings.
constexpr std::string_view kApplicationIdPrefix = "com.qorsoftware.";
constexpr std::string_view kApplicationId = "com.qorsoftware.tolvane";

} // namespace tolvane
