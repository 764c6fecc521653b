// The notification-area icon record handed to the shell: the 88-byte layout
// of NOTIFYICONDATA with 32-bit handles, little-endian fields and a 64-byte
// tip. Plain C++, so the layout is tested without any window.
//
//   auto rec = velna::ui::MakeIconData(hwnd, 1, velna::ui::kNifAll, velna::ui::WM_MOUSEMOVE, icon,
//   tip); std::array<std::uint8_t, 88> bytes = velna::ui::RecordBytes(rec);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velna::ui {

inline constexpr std::uint32_t kTrayIconRecordSize = 88;
inline constexpr std::size_t kTipSize = 64;

// Shell messages.
inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_DELETE = 2;

// Record flags: which of uCallbackMessage, hIcon and szTip are meaningful.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;
inline constexpr std::uint32_t kNifAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;

// The callback message the icon is added with, and the mouse codes it brings.
inline constexpr std::uint32_t WM_MOUSEMOVE = 512;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 513;
inline constexpr std::uint32_t WM_LBUTTONUP = 514;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 516;
inline constexpr std::uint32_t WM_RBUTTONUP = 517;
inline constexpr std::uint32_t WM_MBUTTONUP = 520;

struct TrayIconRecord {
  std::uint32_t cbSize = kTrayIconRecordSize;
  std::uint32_t hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  std::uint32_t hIcon = 0;
  std::array<char, kTipSize> szTip{};
};

// cbSize 88, the five values in order, and the tip field filled from `tip`
// with a NUL appended, padded with blanks to 64 and cut there.
TrayIconRecord MakeIconData(std::uint32_t hWnd, std::uint32_t uID, std::uint32_t uFlags,
                            std::uint32_t uCallbackMessage, std::uint32_t hIcon,
                            std::string_view tip);

// The text of the tip field up to its NUL, or all 64 characters without one.
std::string TipText(const TrayIconRecord& record);

// The record as the shell reads it.
std::array<std::uint8_t, kTrayIconRecordSize> RecordBytes(const TrayIconRecord& record);

// "Velna Elimination Method - By <credit> - <address>", cut to 63 characters
// so the tip keeps its NUL.
std::string TrayTipText(std::string_view credit, std::string_view address);

}  // namespace velna::ui
