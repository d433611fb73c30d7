#pragma once
// Keys under which the texts of windows built in code live in the text catalogue: "ui." keys made
// of the window's scope, the component and the property, and the shared keys of list columns.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// A window or control with this Tag keeps its texts (the window still gets the application font).
inline constexpr std::int32_t LocalizationSkipTag = static_cast<std::int32_t>(0x80000288u);

// "ui." scope "." component "." property (lower-cased).
std::string UiTextKey(std::string_view scope, std::string_view component, std::string_view property);
// "ui." scope "." component ".item_" index.
std::string UiItemTextKey(std::string_view scope, std::string_view component, int index);

// Column captions share one key across all windows: "Nazwa" is table.column.name wherever it
// appears (without regard to case); a caption outside the table gets HashedTextKey("table.column", ...).
std::string ColumnCaptionKey(std::string_view caption);

} // namespace orvik
