#pragma once
// <coroutine>, or the names the routines need from <experimental/coroutine> where the standard
// library predates C++20's header (the browser toolchain's libc++; its clang compiles coroutines).
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
