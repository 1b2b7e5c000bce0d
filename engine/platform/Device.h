#pragma once
#include <optional>
#include <string_view>

namespace engine::Device {

// Physical memory in MB (sysinfo on Linux); the game picks its rendering quality from it.
// Tests and the developer screens can pretend another size.
int SystemMemoryMB();
void SetSystemMemoryOverrideMB(std::optional<int> megabytes);

// Rendering quality level, 0 (lowest) upwards; 2 until set.
int QualityLevel();
void SetQualityLevel(int level);

// Screen sleep time-out in seconds, or one of the two special values.
inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSleepSetting = -2;
int SleepTimeout();
void SetSleepTimeout(int value);

// The application's version, from the build ("0.1.0").
std::string_view ApplicationVersion();

}  // namespace engine::Device
