// Which schemes a redirect may lead to: a request that starts on https never goes on in the clear.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/http.h"

TEST(RedirectProtocols, AnHttpsStartStaysOnHttps) {
  struct Case {
    std::string_view url;
    std::string_view allowed;
  };
  for (const Case& c : {Case{"https://game.example/User/Login", "https"}, Case{"HTTPS://game.example/", "https"},
                        Case{"HttpS://game.example/", "https"}, Case{"http://127.0.0.1:8080/User/Login", "http,https"},
                        Case{"httpsx://game.example/", "http,https"}, Case{"", "http,https"}}) {
    EXPECT_EQ(platform::RedirectProtocolsFor(c.url), c.allowed) << c.url;
  }
}
