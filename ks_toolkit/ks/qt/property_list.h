#pragma once
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace ks {

class property;
using property_vector = std::vector<property*>;

// Source of property identities: every property object constructed takes the next value.
extern int type_counter;

// A layout setting's identity. Lists hold pointers to process-wide property objects; a consumer
// asks which property an entry is by comparing ids.
class property {
public:
    int id;

    property() : id(type_counter++) {}
    // A copy is a new property object and takes an identity of its own.
    property(const property&) : id(type_counter++) {}
    property& operator=(const property&) { return *this; }

    // Appends this property to the list: `hide, (margin_top = 5)` lists margin_top, then hide.
    property_vector operator,(property_vector list)
    {
        list.push_back(this);
        return list;
    }
};

inline bool operator==(const property* entry, const property& p) { return entry && entry->id == p.id; }
inline bool operator!=(const property* entry, const property& p) { return !(entry == p); }

// A property with a value slot: no value (a flag), one int, a fixed number of ints, or a string.
// Assigning writes the slot and yields a list holding the property.
template <class T, int N>
class property_type;

template <>
class property_type<void, 1> : public property {};

template <>
class property_type<int, 1> : public property {
public:
    int value = 0;
    property_vector operator=(int v)
    {
        value = v;
        return {this};
    }
};

template <int N>
class property_type<int, N> : public property {
public:
    std::vector<int> value = std::vector<int>(N, 0);
    // Fewer values than N repeat the last one; more are cut.
    property_vector operator=(int v) { return *this = {v}; }
    property_vector operator=(std::initializer_list<int> values) { return assign(values.begin(), values.end()); }
    property_vector operator=(const std::vector<int>& values) { return assign(values.begin(), values.end()); }

private:
    template <class It>
    property_vector assign(It first, It last)
    {
        const int given = static_cast<int>(std::distance(first, last));
        for (int i = 0; i < N; ++i)
            value[i] = given == 0 ? 0 : *(first + std::min(i, given - 1));
        return {this};
    }
};

template <>
class property_type<QString, 1> : public property {
public:
    QString value;
    property_vector operator=(const QString& v)
    {
        value = v;
        return {this};
    }
};

// Lists join in the order written: `(margin_top = 5), hide` and `(a = 1), (b = 2)`.
inline property_vector operator,(property_vector list, property& p)
{
    list.push_back(&p);
    return list;
}
inline property_vector operator,(property_vector list, property_vector more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

inline property_vector make_property_vector() { return {}; }

inline property_vector _convert_to_property_vector(property& p) { return {&p}; }
inline property_vector _convert_to_property_vector(property_vector list) { return list; }

template <class First, class... Rest>
property_vector make_property_vector(First&& first, Rest&&... rest)
{
    property_vector list = _convert_to_property_vector(std::forward<First>(first));
    property_vector tail = make_property_vector(std::forward<Rest>(rest)...);
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
}

// True for what make_property_vector takes: a property object or a property list.
template <class P>
constexpr bool is_property_argument = std::is_base_of<property, std::decay_t<P>>::value
                                      || std::is_same<std::decay_t<P>, property_vector>::value;

} // namespace ks
