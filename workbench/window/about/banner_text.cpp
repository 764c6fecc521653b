// Wording and rotation of the About banner.
#include "workbench/window/about/banner_text.h"

#include <algorithm>

namespace velna::ui {

std::string BannerMessage(std::string_view site, std::string_view email) {
  std::string message = "Download more engineering programs from the author's web site at ";
  message.append(site).append(" .  ");
  message.append("Welcome to Velna Elimination, the workbench for [A][X]=[B] !  ");
  message.append("The theory of the method is not explained here.  ");
  message.append("Please report any problem with this program by e-mail to ");
  message.append(email).append(" .  Thank you !");
  // The banner's length is fixed; long addresses lose the end of the text.
  message.resize(kBannerMessageLength, ' ');
  return message;
}

std::string InitialBannerText(std::string_view message) {
  return std::string(kBannerLeadingBlanks, ' ').append(message);
}

void RotateBanner(std::string& text) {
  if (!text.empty()) std::rotate(text.begin(), text.begin() + 1, text.end());
}

}  // namespace velna::ui
