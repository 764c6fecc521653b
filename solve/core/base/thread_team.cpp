#include "solve/core/base/thread_team.h"

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

namespace solve {
namespace {

// Thrown inside the members of a stopped team to unwind them; never leaves Run.
struct TeamStopped {};

thread_local RefuseThreadStarts* refusal = nullptr;

// How long a waiting member spins before it sleeps, and how often it yields
// the core meanwhile.
constexpr int kSpins = 20000;
constexpr int kSpinsPerYield = 500;

// glibc keeps the stacks of finished threads for new ones up to 40 MB in
// all. With the usual 8 MB most of a team's stacks were mapped anew at every
// run and unmapped when it ended, about 50 us a thread here: more than a
// short run's work. Members need little stack.
constexpr std::size_t kHelperStack = std::size_t{2} << 20;

// A helper thread, joined when it goes.
class Helper {
 public:
  explicit Helper(std::function<void()> work) : work_(std::move(work)) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kHelperStack);
    const int error = pthread_create(&id_, &attr, &Helper::Start, this);
    pthread_attr_destroy(&attr);
    if (error != 0) throw std::system_error(error, std::generic_category());
  }
  ~Helper() { pthread_join(id_, nullptr); }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

 private:
  static void* Start(void* self) {
    static_cast<Helper*>(self)->work_();
    return nullptr;
  }

  std::function<void()> work_;
  pthread_t id_{};
};

std::unique_ptr<Helper> StartHelper(std::function<void()> work) {
  if (refusal != nullptr && !refusal->Allow()) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::make_unique<Helper>(std::move(work));
}

}  // namespace

int ResolveThreadCount(int requested) {
  if (requested > 0) return requested;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ThreadTeam::ThreadTeam(int size) : size_(std::max(1, size)) {}

void ThreadTeam::Run(const std::function<void(int member)>& body) {
  waiting_.store(0);
  stopped_.store(false);
  first_ = nullptr;
  const auto member = [this, &body](int m) {
    try {
      body(m);
    } catch (const TeamStopped&) {
    } catch (...) {
      Stop(std::current_exception());
    }
  };
  {
    std::vector<std::unique_ptr<Helper>> helpers;
    try {
      helpers.reserve(static_cast<std::size_t>(size_ - 1));
      for (int m = 1; m < size_; ++m) helpers.push_back(StartHelper([&member, m] { member(m); }));
    } catch (const std::system_error& e) {
      // The helpers already started wait at a barrier for the missing ones;
      // stopping lets them go.
      Stop(std::make_exception_ptr(std::system_error(e.code(), "cannot start a thread")));
    } catch (...) {
      Stop(std::current_exception());
    }
    if (!stopped_.load()) member(0);
  }  // joins the helpers
  if (first_) std::rethrow_exception(first_);
}

void ThreadTeam::Stop(std::exception_ptr why) {
  {
    const std::lock_guard<std::mutex> lock(firstMutex_);
    if (!first_) first_ = std::move(why);
  }
  stopped_.store(true, std::memory_order_release);
  // Wakes every member waiting at a barrier; each sees stopped_ and leaves.
  generation_.fetch_add(1, std::memory_order_acq_rel);
  generation_.notify_all();
  Wake();
}

void ThreadTeam::Wake() {
  signal_.fetch_add(1, std::memory_order_acq_rel);
  signal_.notify_all();
}

void ThreadTeam::Idle(unsigned seen, int spin) {
  if (stopped_.load(std::memory_order_acquire)) throw TeamStopped{};
  if (spin < kSpins) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (spin % kSpinsPerYield == kSpinsPerYield - 1) std::this_thread::yield();
  } else {
    signal_.wait(seen, std::memory_order_acquire);
  }
}

void ThreadTeam::Sync() {
  if (size_ == 1) return;
  if (stopped_.load(std::memory_order_acquire)) throw TeamStopped{};
  const unsigned gen = generation_.load(std::memory_order_acquire);
  if (waiting_.fetch_add(1, std::memory_order_acq_rel) == size_ - 1) {
    waiting_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    return;
  }
  bool passed = false;
  for (int spin = 0; spin < kSpins && !passed; ++spin) {
    passed = generation_.load(std::memory_order_acquire) != gen;
#if defined(__x86_64__) || defined(__i386__)
    if (!passed) __builtin_ia32_pause();
#endif
    if (!passed && spin % kSpinsPerYield == kSpinsPerYield - 1) std::this_thread::yield();
  }
  while (!passed) {
    generation_.wait(gen);
    passed = generation_.load(std::memory_order_acquire) != gen;
  }
  // A stop also moves the generation on: the barrier did not really pass.
  if (stopped_.load(std::memory_order_acquire)) throw TeamStopped{};
}

RefuseThreadStarts::RefuseThreadStarts(int allowed) : allowed_(allowed), outer_(refusal) {
  refusal = this;
}

RefuseThreadStarts::~RefuseThreadStarts() {
  refusal = outer_;
}

bool RefuseThreadStarts::Allow() {
  if (allowed_ <= 0) return false;
  --allowed_;
  return true;
}

}  // namespace solve
