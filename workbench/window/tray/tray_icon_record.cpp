// Filling and serialising the notification-area icon record.
#include "workbench/window/tray/tray_icon_record.h"

#include <algorithm>

namespace velna::ui {

namespace {

void PutLittleEndian(std::uint8_t* out, std::uint32_t value) {
  // Shifts the value instead of copying its memory, so the result does not depend on the host's
  // byte order: 512 becomes 00 02 00 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TrayIconRecord MakeIconData(std::uint32_t hWnd, std::uint32_t uID, std::uint32_t uFlags,
                            std::uint32_t uCallbackMessage, std::uint32_t hIcon,
                            std::string_view tip) {
  TrayIconRecord record;
  record.hWnd = hWnd;
  record.uID = uID;
  record.uFlags = uFlags;
  record.uCallbackMessage = uCallbackMessage;
  record.hIcon = hIcon;
  // The text and its NUL, left-justified in blanks; past 64 it is cut, NUL too.
  std::string field(tip);
  field.push_back('\0');
  // The maximum keeps resize from shortening a long tip. "Velna" with its NUL is 6 characters and
  // gains 58 blanks; a 70-character tip stays at 71 and the copy below takes its first 64.
  field.resize(std::max(field.size(), kTipSize), ' ');
  std::copy_n(field.begin(), kTipSize, record.szTip.begin());
  return record;
}

std::string TipText(const TrayIconRecord& record) {
  // Without a NUL, find returns the end of the field and the whole field becomes the text.
  const auto end = std::find(record.szTip.begin(), record.szTip.end(), '\0');
  return std::string(record.szTip.begin(), end);
}

std::array<std::uint8_t, kTrayIconRecordSize> RecordBytes(const TrayIconRecord& record) {
  std::array<std::uint8_t, kTrayIconRecordSize> bytes{};
  const std::uint32_t fields[] = {record.cbSize,           record.hWnd, record.uID, record.uFlags,
                                  record.uCallbackMessage, record.hIcon};
  for (std::size_t i = 0; i < 6; ++i) PutLittleEndian(bytes.data() + 4 * i, fields[i]);
  // The six fields fill bytes 0 to 23, so the tip starts at 24 and ends the record at 88.
  std::copy(record.szTip.begin(), record.szTip.end(), bytes.begin() + 24);
  return bytes;
}

std::string TrayTipText(std::string_view credit, std::string_view address) {
  std::string tip = "Velna Elimination Method - By ";
  tip.append(credit).append(" - ").append(address);
  // One character short of the field, which leaves room for the NUL that MakeIconData appends.
  if (tip.size() > kTipSize - 1) tip.resize(kTipSize - 1);
  return tip;
}

}  // namespace velna::ui
