#pragma once
// The engine's move objects. They are small values: castling and en passant moves are simple
// moves with a kind tag and a few extra squares, so a list of cgSimpleMove holds all three
// without slicing. What `move` writes into a move (captured piece, promotion) is kept on the
// board's own move stack, where `revert` reads it back.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/cg_global.h"

enum class cgMoveKind : uint8_t { Simple = 0, Castling = 1, EnPassant = 2 };

struct cgSimpleMove {
  uint8_t from = cgGlobal::NoSquare;
  uint8_t to = cgGlobal::NoSquare;  // 65: the null move (a pass)
  int8_t capturedType = 0;
  int8_t positionalVal = 0;
  int val = 0;
  bool queened = false;
  cgMoveKind kind = cgMoveKind::Simple;
  uint8_t secondFrom = cgGlobal::NoSquare;  // castling: the rook's start square
  uint8_t secondTo = cgGlobal::NoSquare;    // castling: the rook's destination
  uint8_t attackingSquare = cgGlobal::NoSquare;  // en passant: the square of the pawn taken

  cgSimpleMove() = default;
  cgSimpleMove(uint8_t fromp, uint8_t top, int8_t posVal = 0)
      : from(fromp), to(top), positionalVal(posVal) {}

  static cgSimpleMove Null() { return cgSimpleMove(cgGlobal::NoSquare, cgGlobal::NoSquare); }
  bool IsNull() const { return to == cgGlobal::NoSquare; }
  bool IsCastling() const { return kind == cgMoveKind::Castling; }
  bool IsEnPassant() const { return kind == cgMoveKind::EnPassant; }

  void GetFromIndex(int& x, int& y) const {
    x = cgGlobal::FileOf(from);
    y = cgGlobal::RankOf(from);
  }
  void GetToIndex(int& x, int& y) const {
    x = cgGlobal::FileOf(to);
    y = cgGlobal::RankOf(to);
  }

  // Every field alike, the scores and what `move` wrote included.
  bool operator==(const cgSimpleMove&) const = default;
  // Same move on the board: kind and squares (not the scores or what `move` wrote).
  bool SameMove(const cgSimpleMove& o) const {
    return from == o.from && to == o.to && kind == o.kind && secondFrom == o.secondFrom &&
           secondTo == o.secondTo && attackingSquare == o.attackingSquare;
  }
};

struct cgCastlingMove : cgSimpleMove {
  cgCastlingMove(uint8_t fromp, uint8_t top, int8_t posVal, uint8_t s_from, uint8_t s_to)
      : cgSimpleMove(fromp, top, posVal) {
    kind = cgMoveKind::Castling;
    secondFrom = s_from;
    secondTo = s_to;
  }
  // The four castlings: king from -> to, rook from -> to.
  static cgCastlingMove WhiteShort(int8_t posVal = 0) { return {SQ_E1, SQ_G1, posVal, SQ_H1, SQ_F1}; }
  static cgCastlingMove WhiteLong(int8_t posVal = 0) { return {SQ_E1, SQ_C1, posVal, SQ_A1, SQ_D1}; }
  static cgCastlingMove BlackShort(int8_t posVal = 0) { return {SQ_E8, SQ_G8, posVal, SQ_H8, SQ_F8}; }
  static cgCastlingMove BlackLong(int8_t posVal = 0) { return {SQ_E8, SQ_C8, posVal, SQ_A8, SQ_D8}; }
};

struct cgEnPassantMove : cgSimpleMove {
  cgEnPassantMove(uint8_t fromp, uint8_t tomp, int8_t posval, uint8_t attackSquare)
      : cgSimpleMove(fromp, tomp, posval) {
    kind = cgMoveKind::EnPassant;
    attackingSquare = attackSquare;
  }
};

// A move list of fixed capacity that lives on the stack: generation and search never touch the
// heap. No position has more than 218 legal moves, but generation also collects candidates it
// drops later and the opponent's entries (defended and attacked squares). Neither list can hold
// more than one side's pieces' move sets name: nine queens, two rooks, bishops and knights and a
// king at their widest, and two castlings, 323 entries (tests/engine/generation_test.cpp checks
// it against the move-set table), so cgMoveList's 384 is never reached.
template <size_t Capacity>
class cgFixedMoveList {
 public:
  static constexpr size_t capacity = Capacity;

  cgFixedMoveList() = default;
  // Copies only the used slots.
  cgFixedMoveList(const cgFixedMoveList& o) : size_(o.size_) {
    for (size_t i = 0; i < size_; ++i) new (&items_[i].m) cgSimpleMove(o.items_[i].m);
  }
  cgFixedMoveList& operator=(const cgFixedMoveList& o) {
    size_ = o.size_;
    for (size_t i = 0; i < size_; ++i) new (&items_[i].m) cgSimpleMove(o.items_[i].m);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Full is a fault (see above): the assertion stops a debug build, and a release build keeps
  // its memory safe by not writing past the end.
  void push_back(const cgSimpleMove& m) {
    assert(size_ < Capacity && "cgFixedMoveList: more moves than any position has");
    if (size_ < Capacity) new (&items_[size_++].m) cgSimpleMove(m);
  }
  cgSimpleMove& operator[](size_t i) { return items_[i].m; }
  const cgSimpleMove& operator[](size_t i) const { return items_[i].m; }
  cgSimpleMove* begin() { return &items_[0].m; }
  cgSimpleMove* end() { return begin() + size_; }
  const cgSimpleMove* begin() const { return &items_[0].m; }
  const cgSimpleMove* end() const { return begin() + size_; }
  cgSimpleMove& front() { return items_[0].m; }
  const cgSimpleMove& front() const { return items_[0].m; }
  void erase_at(size_t i) {
    for (size_t k = i + 1; k < size_; ++k) items_[k - 1].m = items_[k].m;
    --size_;
  }
  // Keeps the moves for which keep(move) is true, in their order.
  template <class Pred>
  void keep_if(Pred keep) {
    size_t w = 0;
    for (size_t r = 0; r < size_; ++r) {
      if (!keep(items_[r].m)) continue;
      if (w != r) items_[w].m = items_[r].m;
      ++w;
    }
    size_ = w;
  }

 private:
  // Slots are left unconstructed until used: a fresh list costs nothing per node.
  union Slot {
    Slot() {}
    cgSimpleMove m;
  };
  static_assert(std::is_trivially_copyable_v<cgSimpleMove>);
  static_assert(std::is_trivially_destructible_v<cgSimpleMove>);
  size_t size_ = 0;
  std::array<Slot, Capacity> items_;
};

using cgMoveList = cgFixedMoveList<384>;
