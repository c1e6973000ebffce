#pragma once
// "Is it still there?", one way for everything: an object that hands out references or callbacks
// which may outlive it holds a Lifetime made with itself; a WeakRef taken from it reads null once
// the object is gone, or once it has cut the refs handed out so far (Renew).
//
//   class View { platform::Lifetime<View> life_{this}; ... };
//   platform::WeakRef<View> ref = life_.Ref();
//   later: if (View* v = ref.Get()) v->OnEvent();
//
// A copy of the owner gets a Lifetime of its own (write the member with its initializer, as
// above, and a copy constructor that leaves it out), so refs never reach a copy.
#include <memory>

namespace platform {

template <class T>
class Lifetime;

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  T* Get() const {
    std::shared_ptr<T*> token = token_.lock();
    return token ? *token : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  friend class Lifetime<T>;
  explicit WeakRef(std::weak_ptr<T*> token) : token_(std::move(token)) {}
  std::weak_ptr<T*> token_;
};

template <class T>
class Lifetime {
 public:
  explicit Lifetime(T* self) : token_(std::make_shared<T*>(self)) {}
  ~Lifetime() { End(); }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  WeakRef<T> Ref() const { return WeakRef<T>(token_); }
  // Every ref handed out so far reads null from now on; refs taken later reach the owner again.
  void Renew() {
    T* self = *token_;
    End();
    token_ = std::make_shared<T*>(self);
  }
  // Every ref reads null from now on (an owner that is being taken down says so first).
  void End() { *token_ = nullptr; }

 private:
  std::shared_ptr<T*> token_;
};

}  // namespace platform
