#pragma once
// Platform services are chosen once at start-up (SDL or headless) and reached through these slots.
//   platform::Service<platform::KeyValueStore>::Get()
// Tests swap one in for their own scope with ScopedService.
#include <cassert>

namespace platform {

template <class T>
class Service {
 public:
  static T& Get() {
    assert(instance_ && "platform service used before start-up chose one");
    return *instance_;
  }
  static T* TryGet() { return instance_; }
  static void Set(T* instance) { instance_ = instance; }

 private:
  inline static T* instance_ = nullptr;
};

template <class T>
class ScopedService {
 public:
  explicit ScopedService(T* instance) : previous_(Service<T>::TryGet()) { Service<T>::Set(instance); }
  ~ScopedService() { Service<T>::Set(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  T* previous_;
};

}  // namespace platform
