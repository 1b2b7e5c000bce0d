/*
 * Checks memory size, quality level, sleep timeout and version text as the engine reports them.
 * The settings are shared by the whole process, so the test puts each one back after changing it.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace device = engine::Device;

TEST(Device, MemoryQualitySleepAndVersion) {
  EXPECT_GT(device::SystemMemoryMB(), 0);
  device::SetSystemMemoryOverrideMB(1499);
  EXPECT_EQ(device::SystemMemoryMB(), 1499);
  device::SetSystemMemoryOverrideMB(std::nullopt);
  EXPECT_NE(device::SystemMemoryMB(), 1499);

  // Reads the default, so it has to come before the first change of the level.
  EXPECT_EQ(device::QualityLevel(), 2);
  device::SetQualityLevel(0);
  EXPECT_EQ(device::QualityLevel(), 0);
  device::SetQualityLevel(-3);
  EXPECT_EQ(device::QualityLevel(), 0);
  device::SetQualityLevel(2);

  device::SetSleepTimeout(device::kNeverSleep);
  EXPECT_EQ(device::SleepTimeout(), device::kNeverSleep);
  device::SetSleepTimeout(device::kSystemSleepSetting);

  const std::string version(device::ApplicationVersion());
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)"))) << version;
}
