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
//
// When a helper thread cannot be started, or a member throws, the team is
// stopped: every member still at or coming to a barrier leaves the body, and
// Run rethrows the first exception on the calling thread once all have left.
// A thread that could not be started is a std::system_error whose what()
// begins "cannot start a thread".
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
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
  // Threads are started per call, so nothing idles between runs; their
  // stacks are small (2 MB), so the C library keeps them for the next run
  // and a start costs tens of microseconds, not a map and unmap of its own.
  void Run(const std::function<void(int member)>& body);

  // Barrier over all members. Spins briefly (steps are microseconds apart)
  // and then sleeps, so an oversubscribed machine is not burnt by spinning.
  // While spinning it yields the core now and then: on a busy machine the
  // member everyone waits for may be queued behind this one.
  void Sync();

  // True once the team is stopped: members that meet at no barrier (they
  // take work by counter) check it to leave early.
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }

  // Waits until ready() holds; the member that makes it hold calls Wake()
  // afterwards. Unlike Sync, members with no part in it need not come, so a
  // member that is late (descheduled, slow to wake) holds no one up. Spins
  // briefly, then sleeps; leaves the body like Sync if the team is stopped.
  template <class Ready>
  void WaitUntil(const Ready& ready) {
    for (int spin = 0;; ++spin) {
      const unsigned seen = signal_.load(std::memory_order_acquire);
      if (ready()) return;
      Idle(seen, spin);
    }
  }
  void Wake();

 private:
  void Stop(std::exception_ptr why);
  // One round of WaitUntil's waiting: a pause, a yield or a sleep until Wake.
  void Idle(unsigned seen, int spin);

  int size_;
  std::atomic<int> waiting_{0};
  std::atomic<unsigned> generation_{0};
  std::atomic<unsigned> signal_{0};  // moved on by Wake and Stop
  std::atomic<bool> stopped_{false};
  std::mutex firstMutex_;
  std::exception_ptr first_;
};

// Test seam: while one lives, teams run on the thread that made it can start
// only `allowed` helper threads between them; the next start fails as the
// system's refusal would (std::system_error, resource_unavailable_try_again).
//
//   solve::RefuseThreadStarts refuse(0);
//   RunPipeline(...);  // fails with "cannot start a thread: ..."
class RefuseThreadStarts {
 public:
  explicit RefuseThreadStarts(int allowed);
  ~RefuseThreadStarts();
  RefuseThreadStarts(const RefuseThreadStarts&) = delete;
  RefuseThreadStarts& operator=(const RefuseThreadStarts&) = delete;

  // Counts one start; false when it is to be refused.
  bool Allow();

 private:
  int allowed_;
  RefuseThreadStarts* outer_;
};

}  // namespace solve
