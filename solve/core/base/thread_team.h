// A fixed team of threads that run one function together, SPMD style, and
// meet at barriers. The caller is member 0, so callbacks it makes (progress)
// stay on the calling thread.
//
//   solve::ThreadTeam team(4);
//   team.Run([&](int member) {
//     DoPart(member);
//     team.Sync();  // every member has finished its part
//     DoNext(member);
//   });
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace solve {

// 0 means every hardware thread.
int ResolveThreadCount(int requested);

class ThreadTeam {
 public:
  explicit ThreadTeam(int size);
  int size() const { return size_; }

  // Runs body(member) on every member and returns when all have returned.
  // Threads are started per call: elimination runs are long, so the start
  // cost (tens of microseconds) does not matter and nothing idles between runs.
  void Run(const std::function<void(int member)>& body);

  // Barrier over all members. Spins briefly (steps are microseconds apart)
  // and then sleeps, so an oversubscribed machine is not burnt by spinning.
  void Sync();

 private:
  int size_;
  std::atomic<int> waiting_{0};
  std::atomic<unsigned> generation_{0};
};

}  // namespace solve
