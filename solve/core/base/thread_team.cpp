#include "solve/core/base/thread_team.h"

#include <algorithm>

namespace solve {

int ResolveThreadCount(int requested) {
  if (requested > 0) return requested;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ThreadTeam::ThreadTeam(int size) : size_(std::max(1, size)) {}

void ThreadTeam::Run(const std::function<void(int member)>& body) {
  std::vector<std::jthread> helpers;
  helpers.reserve(static_cast<std::size_t>(size_ - 1));
  for (int m = 1; m < size_; ++m) helpers.emplace_back([&body, m] { body(m); });
  body(0);
}

void ThreadTeam::Sync() {
  if (size_ == 1) return;
  const unsigned gen = generation_.load(std::memory_order_acquire);
  if (waiting_.fetch_add(1, std::memory_order_acq_rel) == size_ - 1) {
    waiting_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    return;
  }
  for (int spin = 0; spin < 20000; ++spin) {
    if (generation_.load(std::memory_order_acquire) != gen) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  while (generation_.load(std::memory_order_acquire) == gen) generation_.wait(gen);
}

}  // namespace solve
