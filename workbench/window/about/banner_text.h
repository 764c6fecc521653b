// The About banner: a 290-character message behind 30 blanks, rotated left
// by one character per tick. Plain C++.
//
//   std::string text = velna::ui::InitialBannerText(velna::ui::BannerMessage(site, email));
//   velna::ui::RotateBanner(text);  // one tick
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velna::ui {

inline constexpr std::size_t kBannerMessageLength = 290;
inline constexpr std::size_t kBannerLeadingBlanks = 30;

// The invitation to the author's site, the welcome, the note on the theory and
// the request for problem reports, blank-padded (or cut) to 290 characters.
std::string BannerMessage(std::string_view site, std::string_view email);

// 30 blanks followed by the message.
std::string InitialBannerText(std::string_view message);

// Moves the first character to the end.
void RotateBanner(std::string& text);

}  // namespace velna::ui
