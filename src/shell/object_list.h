// The one list type of every kind of game object. Objects live in creation order and belong
// to the list. The walk rules: an update may remove the object it was just handed (the walk
// goes on with the next); an object removed before the walk reaches it is never handed out;
// removing an object that is not in the list does nothing (objects compare by identity).
// Objects appended during a walk are reached by that walk.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class ObjectList {
 public:
  // A list comes into being with the first creation of its kind and is then only emptied.
  bool exists() const { return exists_; }
  void Create() { exists_ = true; }

  T& Add(T object) {
    exists_ = true;
    slots_.push_back(std::make_unique<T>(std::move(object)));
    ++live_;
    return *slots_.back();
  }

  void Remove(const T* object) {
    for (auto& slot : slots_) {
      if (slot.get() == object) {
        // Keep the object alive until no walk can still be looking at it.
        graveyard_.push_back(std::move(slot));
        --live_;
        Compact();
        return;
      }
    }
  }

  void Clear() {
    for (auto& slot : slots_) {
      if (slot) {
        graveyard_.push_back(std::move(slot));
        --live_;
      }
    }
    Compact();
  }

  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  // Calls fn(T&) for each object in order, by the walk rules above.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    ++walking_;
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (T* object = slots_[i].get()) fn(*object);
    }
    --walking_;
    Compact();
  }
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const auto& slot : slots_) {
      if (slot) fn(static_cast<const T&>(*slot));
    }
  }

  // The first object, or null (tests and the hash of a replay).
  T* First() {
    for (auto& slot : slots_)
      if (slot) return slot.get();
    return nullptr;
  }

 private:
  void Compact() {
    if (walking_ != 0) return;
    std::erase_if(slots_, [](const std::unique_ptr<T>& slot) { return !slot; });
    graveyard_.clear();
  }

  std::vector<std::unique_ptr<T>> slots_;
  std::vector<std::unique_ptr<T>> graveyard_;
  size_t live_ = 0;
  int walking_ = 0;
  bool exists_ = false;
};
