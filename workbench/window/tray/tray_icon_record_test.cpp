/*
 * Pins down the byte layout of the icon record and the handling of its tip text, without a window
 * or a shell. Records are built with MakeIconData and then read back in two ways: as raw bytes
 * through RecordBytes, and as text through TipText. TrayTipText is tested by itself, for the cut
 * that keeps its result short enough to leave room for the NUL.
 */
#include <gtest/gtest.h>

#include <string>

#include "workbench/window/tray/tray_icon_record.h"

namespace velna::ui {
namespace {

TEST(TrayIconRecordTest, HeaderFieldsAreLittleEndianInOrder) {
  // The two handles have four different bytes each, so a swapped byte order or exchanged fields
  // would show.
  const auto bytes =
      RecordBytes(MakeIconData(0x12345678, 1, kNifAll, WM_MOUSEMOVE, 0xA1B2C3D4, "Tip"));
  const std::uint8_t header[24] = {88,   0,    0,    0,      // cbSize
                                   0x78, 0x56, 0x34, 0x12,   // hWnd
                                   1,    0,    0,    0,      // uID
                                   7,    0,    0,    0,      // uFlags
                                   0x00, 0x02, 0,    0,      // uCallbackMessage 512
                                   0xD4, 0xC3, 0xB2, 0xA1};  // hIcon
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], header[i]) << "byte " << i;
  EXPECT_EQ(bytes.size(), 88u);
}

// The tip field: text, NUL, blanks to 64; whatever passes 64 is cut, NUL included.
TEST(TrayIconRecordTest, TipFieldIsPaddedWithBlanksAndCutAt64) {
  struct Case {
    std::string tip;
    int nulAt;  // -1: no NUL in the field
  };
  const Case cases[] = {
      {"", 0},
      {"Velna", 5},
      {std::string(63, 'a'), 63},
      {std::string(64, 'b'), -1},
      {std::string(70, 'c'), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip.size());
    // Goes through RecordBytes, so the tip's offset of 24 is tested along with its content.
    const auto bytes = RecordBytes(MakeIconData(2, 1, kNifAll, 1, 3, c.tip));
    for (int i = 0; i < 64; ++i) {
      const std::uint8_t got = bytes[24 + i];
      // With nulAt at -1 the text fills all 64 places, and neither the NUL branch nor the blank
      // branch is reached.
      if (i < static_cast<int>(c.tip.size()) && (c.nulAt < 0 || i < c.nulAt)) {
        EXPECT_EQ(got, static_cast<std::uint8_t>(c.tip[i])) << i;
      } else if (i == c.nulAt) {
        EXPECT_EQ(got, 0) << i;
      } else {
        EXPECT_EQ(got, ' ') << i;
      }
    }
  }
}

TEST(TrayIconRecordTest, TipTextReadsUpToTheNulOrAllOfTheField) {
  EXPECT_EQ(TipText(MakeIconData(0, 1, 7, 1, 0, "")), "");
  EXPECT_EQ(TipText(MakeIconData(0, 1, 7, 1, 0, "Velna")), "Velna");
  // The cut took the NUL as well, so TipText returns the full 64 characters.
  EXPECT_EQ(TipText(MakeIconData(0, 1, 7, 1, 0, std::string(70, 'x'))), std::string(64, 'x'));
}

TEST(TrayIconRecordTest, TipTextStaysWithin63Characters) {
  EXPECT_EQ(TrayTipText("Tarnwick Partners", "example.org"),
            "Velna Elimination Method - By Tarnwick Partners - example.org");
  // 30 characters of fixed text, 40 of credit, 3 of separator and 16 of address make 89, cut to
  // 63. That drops the address and leaves 33 of the n's.
  const std::string longTip = TrayTipText(std::string(40, 'n'), "mail@example.org");
  EXPECT_EQ(longTip.size(), 63u);
  EXPECT_EQ(longTip.rfind("Velna Elimination Method - By nnn", 0), 0u);
}

}  // namespace
}  // namespace velna::ui
