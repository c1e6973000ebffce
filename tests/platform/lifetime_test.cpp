// A WeakRef reads its owner while the owner lives and has not cut it, and never reaches a copy.
#include "platform/lifetime.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Owner {
  Owner() = default;
  Owner(const Owner&) {}  // a copy gets a lifetime of its own
  platform::Lifetime<Owner> life{this};
};

TEST(LifetimeTest, RefsReadTheOwnerUntilItIsGoneOrCutsThem) {
  auto owner = std::make_unique<Owner>();
  platform::WeakRef<Owner> first = owner->life.Ref();
  EXPECT_EQ(first.Get(), owner.get());

  owner->life.Renew();
  EXPECT_EQ(first.Get(), nullptr) << "cut by Renew";
  platform::WeakRef<Owner> second = owner->life.Ref();
  EXPECT_EQ(second.Get(), owner.get());

  Owner copy(*owner);
  EXPECT_EQ(copy.life.Ref().Get(), &copy);
  EXPECT_EQ(second.Get(), owner.get()) << "the copy's lifetime is its own";

  owner.reset();
  EXPECT_EQ(second.Get(), nullptr);
  EXPECT_FALSE(second);
  EXPECT_EQ(platform::WeakRef<Owner>{}.Get(), nullptr);
}

}  // namespace
