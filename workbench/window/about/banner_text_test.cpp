/*
 * Checks that the banner message keeps its fixed length whatever the addresses, and that rotation
 * moves the text left without losing characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "workbench/window/about/banner_text.h"

namespace velna::ui {
namespace {

TEST(BannerTextTest, MessageIs290CharactersWithBothAddresses) {
  struct Case {
    std::string site, email;
  };
  const Case cases[] = {{"www.example.org/velna", "velna@example.org"},
                        {"a.example", "b@c.example"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    const std::string message = BannerMessage(c.site, c.email);
    EXPECT_EQ(message.size(), 290u);
    EXPECT_NE(message.find(c.site), std::string::npos);
    EXPECT_NE(message.find(c.email), std::string::npos);
  }
}

TEST(BannerTextTest, OverlongAddressesAreCutTo290) {
  // The addresses alone come to 400 characters, so the message has to be cut.
  EXPECT_EQ(BannerMessage(std::string(200, 's'), std::string(200, 'e')).size(), 290u);
}

TEST(BannerTextTest, StartsWith30BlanksAndRotatesLeft) {
  std::string text = InitialBannerText("abc");
  EXPECT_EQ(text, std::string(30, ' ') + "abc");
  RotateBanner(text);
  EXPECT_EQ(text, std::string(29, ' ') + "abc ");
  // With the first call this makes 33 rotations, the length of 30 blanks plus "abc", so the text
  // is back at its start.
  for (int i = 0; i < 32; ++i) RotateBanner(text);
  EXPECT_EQ(text, std::string(30, ' ') + "abc");
}

}  // namespace
}  // namespace velna::ui
