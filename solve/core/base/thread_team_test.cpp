#include "solve/core/base/thread_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <system_error>

namespace solve {
namespace {

// A team that hangs would hang the whole test binary; give up loudly instead.
void WithinTenSeconds(const std::function<void()>& run) {
  std::future<void> done = std::async(std::launch::async, run);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "the team did not come back\n");
    std::_Exit(1);
  }
  done.get();
}

// A body that meets at barriers many times, as the kernels do.
void Rounds(ThreadTeam& team, int) {
  for (int round = 0; round < 100; ++round) team.Sync();
}

TEST(ThreadTeamTest, ARefusedStartIsAnErrorAndTheStartedHelpersAreLetGo) {
  for (int allowed = 0; allowed < 3; ++allowed) {
    SCOPED_TRACE("helpers started before the refusal: " + std::to_string(allowed));
    WithinTenSeconds([allowed] {
      ThreadTeam team(4);
      std::atomic<int> entered{0};
      RefuseThreadStarts refuse(allowed);
      try {
        team.Run([&](int member) {
          ++entered;
          Rounds(team, member);
        });
        ADD_FAILURE() << "Run returned normally";
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
        EXPECT_EQ(std::string(e.what()).rfind("cannot start a thread: ", 0), 0u) << e.what();
      }
      // The caller never joins a team that is short of members.
      EXPECT_EQ(entered.load(), allowed);
    });
  }
}

TEST(ThreadTeamTest, AMemberThatThrowsStopsTheTeamAndTheCallerGetsTheException) {
  for (int thrower = 0; thrower < 4; ++thrower) {
    SCOPED_TRACE("member " + std::to_string(thrower) + " throws");
    WithinTenSeconds([thrower] {
      ThreadTeam team(4);
      EXPECT_THROW(team.Run([&](int member) {
        team.Sync();
        if (member == thrower) throw std::bad_alloc();
        Rounds(team, member);
      }),
                   std::bad_alloc);
      // The team is whole again for the next run.
      std::atomic<int> ran{0};
      team.Run([&](int member) {
        Rounds(team, member);
        ++ran;
      });
      EXPECT_EQ(ran.load(), 4);
    });
  }
}

// Only the member that makes the condition hold takes part: member 2 goes on
// only after member 0's wait is over, which a barrier would never allow.
TEST(ThreadTeamTest, WaitUntilNeedsOnlyTheMemberThatMakesItHold) {
  WithinTenSeconds([] {
    ThreadTeam team(3);
    std::atomic<bool> set{false}, zeroDone{false};
    int value = 0;  // written before `set`, read after the wait
    int seen = -1;
    team.Run([&](int member) {
      if (member == 1) {
        value = 42;
        set.store(true, std::memory_order_release);
        team.Wake();
      } else if (member == 0) {
        team.WaitUntil([&] { return set.load(std::memory_order_acquire); });
        seen = value;
        zeroDone.store(true, std::memory_order_release);
        team.Wake();
      } else {
        team.WaitUntil([&] { return zeroDone.load(std::memory_order_acquire); });
      }
    });
    EXPECT_EQ(seen, 42);
  });
}

TEST(ThreadTeamTest, AMemberThatThrowsEndsTheOthersWaits) {
  WithinTenSeconds([] {
    ThreadTeam team(3);
    EXPECT_THROW(team.Run([&](int member) {
      if (member == 2) throw std::bad_alloc();
      team.WaitUntil([] { return false; });
    }),
                 std::bad_alloc);
  });
}

TEST(ThreadTeamTest, TheRefusalCountsStartsAcrossTeamsAndEndsWithItsScope) {
  WithinTenSeconds([] {
    const auto members = [](int size) {
      ThreadTeam team(size);
      std::atomic<int> ran{0};
      team.Run([&](int) { ++ran; });
      return ran.load();
    };
    {
      RefuseThreadStarts refuse(3);
      EXPECT_EQ(members(1), 1);  // no helper, nothing to refuse
      EXPECT_EQ(members(3), 3);  // two of the three starts
      EXPECT_THROW(members(3), std::system_error);
    }
    EXPECT_EQ(members(3), 3);
  });
}

}  // namespace
}  // namespace solve
