#pragma once
#include <map>
#include <mutex>
#include <utility>

namespace ks {

// Process-wide in-memory registry of named values, one map and one mutex per instantiation.
// Nothing is persisted; names never stored read as their default.
template <class Key, class Value, class Map = std::map<Key, Value>>
class global_storage {
public:
    global_storage() = delete;

    static Map& data()
    {
        static Map map;
        return map;
    }

    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }

    static Value get(const Key& key, Value fallback)
    {
        std::lock_guard<std::mutex> guard(lock());
        auto found = data().find(key);
        if (found != data().end())
            return found->second;
        return fallback;
    }

    static void set(const Key& key, Value value)
    {
        std::lock_guard<std::mutex> guard(lock());
        data()[key] = std::move(value);
    }

    static void remove(const Key& key)
    {
        std::lock_guard<std::mutex> guard(lock());
        data().erase(key);
    }
};

} // namespace ks
