// Slot table behind MMPTR32: host pointers kept for 4-byte record fields.
#include "win/mmsystem.h"

#include <array>
#include <atomic>

namespace w9x::detail {
namespace {
constexpr uint32_t kSlots = 65536;
std::array<std::atomic<void *>, kSlots> g_slots{};
std::atomic<uint32_t> g_next{0};
}  // namespace

uint32_t StorePointer32(void *p) {
  if (p == nullptr) return 0;
  // Slot 0 stands for nullptr, so numbers run 1..kSlots-1.
  uint32_t slot = 1 + g_next.fetch_add(1, std::memory_order_relaxed) % (kSlots - 1);
  g_slots[slot].store(p, std::memory_order_release);
  return slot;
}

void *LoadPointer32(uint32_t slot) {
  if (slot == 0 || slot >= kSlots) return nullptr;
  return g_slots[slot].load(std::memory_order_acquire);
}

}  // namespace w9x::detail
