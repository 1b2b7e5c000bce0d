#pragma once
#include <cstdint>

namespace slugrace {

// The race screen's banner kind; its names are the banner animation's state names.
enum class TrackResultType : std::int32_t { WinByForfait = 0, RaceCancelled = 1, TryFaster = 2 };

}  // namespace slugrace
