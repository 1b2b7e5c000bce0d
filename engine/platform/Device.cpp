/*
 * Holds process-wide device settings in atomics, so threads can read and set them without a lock,
 * and asks the system for the physical memory unless an override is set.
 */
#include "engine/platform/Device.h"

#include <atomic>
#include <sys/sysinfo.h>

#ifndef SLUGRACE_VERSION
#error "SLUGRACE_VERSION comes from the project version in CMake"
#endif

namespace engine::Device {
namespace {
// A negative value means no override; 0 is a real one.
std::atomic<int> g_memoryOverride{-1};
std::atomic<int> g_quality{2};
std::atomic<int> g_sleepTimeout{kSystemSleepSetting};
}  // namespace

int SystemMemoryMB() {
  if (int o = g_memoryOverride.load(); o >= 0) return o;
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes: 2097152 units of 4096 bytes make 8589934592 bytes,
  // which is 8192 MB.
  unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
  return static_cast<int>(bytes / (1024ull * 1024ull));
}

void SetSystemMemoryOverrideMB(std::optional<int> megabytes) {
  g_memoryOverride = megabytes && *megabytes >= 0 ? *megabytes : -1;
}

int QualityLevel() { return g_quality.load(); }
void SetQualityLevel(int level) { g_quality = level < 0 ? 0 : level; }

int SleepTimeout() { return g_sleepTimeout.load(); }
void SetSleepTimeout(int value) { g_sleepTimeout = value; }

std::string_view ApplicationVersion() { return SLUGRACE_VERSION; }

}  // namespace engine::Device
