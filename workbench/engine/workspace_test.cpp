/*
 * Checks how a workspace is set up, resized and snapshotted. Filled gives every entry of A a value
 * that tells its position, so after a resize the tests can see which entries survived and which
 * became zero. The order of calls matters: SnapshotMatrixA copies A to workA and records the count
 * in prevNumOfRow, and a following ResizeWorkspace keeps only that square of A. Refused sizes must
 * leave the workspace as it was.
 */
#include "workbench/engine/workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velna {
namespace {

// An n x n workspace with A(i, j) = 10 i + j and B(i) = i, X(i) = 7.
EquationWorkspace Filled(int n) {
  EquationWorkspace ws;
  InitWorkspace(ws);
  EXPECT_TRUE(ResizeWorkspace(ws, n, n).ok);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) ws.matA(i, j) = 10 * i + j;
    ws.matB(i) = i;
    // A resize sets X to zeros, so a 7 found later proves that none took place.
    ws.matX(i) = 7;
  }
  return ws;
}

TEST(InitWorkspace, TwoByTwoOfZeros) {
  EquationWorkspace ws;
  ws.isDirty = 1;
  InitWorkspace(ws);
  EXPECT_EQ(ws.rows(), 2);
  EXPECT_EQ(ws.cols(), 2);
  EXPECT_EQ(ws.workA.rows(), 2);
  EXPECT_EQ(ws.workA.cols(), 2);
  for (const Vector* v : {&ws.matB, &ws.matX, &ws.workB}) EXPECT_EQ(v->size(), 2);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(ws.matA(i, j), 0);
    EXPECT_EQ(ws.matB(i), 0);
  }
  EXPECT_EQ(ws.prevNumOfRow, 0);
  EXPECT_EQ(ws.isDirty, 0);
}

TEST(EquationWorkspace, AccessOutsideTheExtentsIsASubscriptError) {
  EquationWorkspace ws;
  InitWorkspace(ws);
  // Subscripts start at 1, so 0 is outside just as 3 is in a 2 x 2 workspace.
  EXPECT_THROW(ws.matA(3, 1), SubscriptError);
  EXPECT_THROW(ws.matA(1, 0), SubscriptError);
  EXPECT_THROW(ws.workA(0, 1), SubscriptError);
  EXPECT_THROW(ws.matB(3), SubscriptError);
  EXPECT_THROW(ws.matX(0), SubscriptError);
  // Going through a const reference checks that read-only access is guarded as well.
  EXPECT_THROW(std::as_const(ws).workB(-1), SubscriptError);
  EXPECT_TRUE(ws.matA.Contains(2, 2));
  EXPECT_FALSE(ws.matA.Contains(2, 3));
}

TEST(ResizeWorkspace, KeepsTheSquareOfTheSnapshot) {
  // A survives only within both the snapshot and every size passed through: 3 to 2 to 3 leaves a 2
  // x 2 square, and the third row and column return as zeros. B does not need the snapshot, so
  // without one A is lost while B keeps both values.
  const struct {
    const char* name;
    int from;
    bool snapshot;           // SnapshotMatrixA at `from` first (a field got focus)
    std::vector<int> sizes;  // successive resizes
    int keptA;               // A(i, j) survives for i, j <= keptA
    int keptB;               // B(i) survives for i <= keptB
  } cases[] = {
      {"grow 2 to 3", 2, true, {3}, 2, 2},
      {"shrink 3 to 2", 3, true, {2}, 2, 2},
      {"shrink then grow brings zeros", 3, true, {2, 3}, 2, 2},
      {"same size", 3, true, {3}, 3, 3},
      {"no snapshot yet", 2, false, {3}, 0, 2},
      {"run twice for one edit", 2, true, {3, 3}, 2, 2},
      {"5 to 12 through 1", 5, true, {1, 1, 12, 12}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EquationWorkspace ws = Filled(c.from);
    ws.prevNumOfRow = 0;  // Filled's own resize counts as no snapshot
    if (c.snapshot) {
      ASSERT_TRUE(SnapshotMatrixA(ws, c.from, c.from).ok);
    }
    ws.isDirty = 1;
    for (int s : c.sizes) ASSERT_TRUE(ResizeWorkspace(ws, s, s).ok);
    const int n = c.sizes.back();
    ASSERT_EQ(ws.rows(), n);
    ASSERT_EQ(ws.cols(), n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(ws.matA(i, j), i <= c.keptA && j <= c.keptA ? 10 * i + j : 0) << i << "," << j;
        // workA must match the new A, and prevNumOfRow the new size; together they serve as the
        // snapshot for the next resize, which is why a repeated one loses nothing.
        EXPECT_EQ(ws.workA(i, j), ws.matA(i, j));
      }
      EXPECT_EQ(ws.matB(i), i <= c.keptB ? i : 0) << i;
      EXPECT_EQ(ws.workB.size(), n);
      EXPECT_EQ(ws.matX(i), 0);
    }
    EXPECT_EQ(ws.prevNumOfRow, n);
    EXPECT_EQ(ws.isDirty, 1);  // the window sets it, not the resize
  }
}

TEST(ResizeWorkspace, RunningTwiceChangesNothing) {
  EquationWorkspace ws = Filled(4);
  SnapshotMatrixA(ws, 4, 4);
  ResizeWorkspace(ws, 3, 3);
  const EquationWorkspace once = ws;
  ResizeWorkspace(ws, 3, 3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(ws.matA(i, j), once.matA(i, j));
    EXPECT_EQ(ws.matB(i), once.matB(i));
    EXPECT_EQ(ws.workB(i), once.workB(i));
  }
  EXPECT_EQ(ws.prevNumOfRow, once.prevNumOfRow);
}

TEST(ResizeWorkspace, RefusesSizesOutsideOneToAThousand) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Covers zero, negatives, fractions, values above the limit, one too large for a 32-bit int, NaN
  // and infinity. Each is tried as the row count and as the column count.
  for (double bad : {0.0, -1.0, 0.4, 2.5, 1001.0, 40000.0, 1e12, nan, inf}) {
    EquationWorkspace ws = Filled(2);
    EXPECT_FALSE(ResizeWorkspace(ws, bad, 2).ok) << bad;
    const Status s = ResizeWorkspace(ws, 2, bad);
    EXPECT_FALSE(s.ok) << bad;
    EXPECT_NE(s.message.find("1 to 1000"), std::string::npos) << s.message;
    EXPECT_EQ(ws.rows(), 2);
    EXPECT_EQ(ws.matX(1), 7);  // nothing was re-created
  }
  // Both ends of the range are allowed.
  for (double good : {1.0, 1000.0}) {
    EquationWorkspace ws = Filled(2);
    EXPECT_TRUE(ResizeWorkspace(ws, good, good).ok) << good;
    EXPECT_EQ(ws.rows(), good);
  }
}

TEST(SnapshotMatrixA, CopiesAAndRefusesCountsBeyondTheExtents) {
  EquationWorkspace ws = Filled(3);
  ws.workB(1) = 5;
  // Filled writes A after its resize, so workA is still all zeros here. Copying 2 x 2 brings 22
  // into workA(2, 2) but leaves workA(3, 3) at 0, although A(3, 3) is 33.
  ASSERT_TRUE(SnapshotMatrixA(ws, 2, 2).ok);
  EXPECT_EQ(ws.prevNumOfRow, 2);
  EXPECT_EQ(ws.workA(2, 2), 22);
  EXPECT_EQ(ws.workA(3, 3), 0);  // outside the counts
  EXPECT_EQ(ws.workB(1), 5);     // workB is not touched
  // 4 is refused because the workspace has 3 rows and columns. prevNumOfRow stays 2, so the valid
  // 3 in the other argument is not recorded either.
  for (double bad : {0.0, 4.0, 2.5}) {
    EXPECT_FALSE(SnapshotMatrixA(ws, bad, 3).ok) << bad;
    EXPECT_FALSE(SnapshotMatrixA(ws, 3, bad).ok) << bad;
    EXPECT_EQ(ws.prevNumOfRow, 2);
  }
}

}  // namespace
}  // namespace velna
