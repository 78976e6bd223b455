#pragma once
// Multicast events. Handlers run in the order they were added, over a
// snapshot, so adding or removing during an invocation is safe. An event whose
// handlers return a value (a Routine, say) answers the last handler's value,
// or a default one when there is no handler.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class Signature>
class Event;

template <class R, class... A>
class Event<R(A...)> {
  public:
    using Fn = std::function<R(A...)>;

    // Returns an id for Remove. `key` groups handlers for RemoveKey (an owner).
    int Add(Fn fn, const void* key = nullptr) {
        int id = ++nextId_;
        handlers_.push_back({id, key, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    int operator+=(Fn fn) { return Add(std::move(fn)); }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
    }
    void RemoveKey(const void* key) {
        std::erase_if(handlers_, [key](const Handler& h) { return h.key == key; });
    }
    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    size_t Count() const { return handlers_.size(); }

    R Invoke(A... args) const {
        auto snapshot = handlers_;
        if constexpr (std::is_void_v<R>) {
            for (auto& h : snapshot)
                if (IsLive(h.id)) (*h.fn)(args...);
        } else {
            R result{};
            for (auto& h : snapshot)
                if (IsLive(h.id)) result = (*h.fn)(args...);
            return result;
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

  private:
    struct Handler {
        int id;
        const void* key;
        std::shared_ptr<Fn> fn;
    };
    bool IsLive(int id) const {
        for (auto& h : handlers_)
            if (h.id == id) return true;
        return false;
    }
    std::vector<Handler> handlers_;
    int nextId_ = 0;
};

}  // namespace engine
