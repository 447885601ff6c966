#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ks {

// N channels of T, one after the other. The program's own code reads pixel<3, unsigned char>
// as red, green, blue and pixel<4, unsigned char> as blue, green, red, alpha (QImage order).
template <int N, class T>
struct pixel {
    T data[N];

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    friend bool operator==(const pixel& a, const pixel& b) { return std::memcmp(a.data, b.data, sizeof(a.data)) == 0; }
    friend bool operator!=(const pixel& a, const pixel& b) { return !(a == b); }
};

// 0xAARRGGBB held little-endian, so its bytes in memory are blue, green, red, alpha: the
// layout of QImage::Format_ARGB32 and of a 32-bit FreeImage pixel.
struct pixel_argb {
    uint32_t value = 0xff000000u;

    constexpr pixel_argb() = default;
    constexpr pixel_argb(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }

    static constexpr pixel_argb from_argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return pixel_argb(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    }
    constexpr uint8_t a() const { return uint8_t(value >> 24); }
    constexpr uint8_t r() const { return uint8_t(value >> 16); }
    constexpr uint8_t g() const { return uint8_t(value >> 8); }
    constexpr uint8_t b() const { return uint8_t(value); }
};
static_assert(sizeof(pixel_argb) == 4, "pixel_argb must be one 32-bit word");

// An 8-bit grey value.
struct pixel_w {
    uint8_t value = 0;
};

struct point_2d {
    int32_t x = 0;
    int32_t y = 0;
};

// A non-owning view of pixel rows for the SIMD kernels. Row y starts at data + y * (width + extra).
template <class P>
struct image_access {
    P* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t extra = 0;

    P* row(int y) const { return data + int64_t(y) * (width + extra); }
    P& at(int x, int y) const { return row(y)[x]; }
};
using image_access_argb32 = image_access<pixel_argb>;

// An owned block of T from the C heap with a 64-bit count; (null, 0) is empty.
template <class T>
class memory_plain {
public:
    memory_plain() = default;
    memory_plain(const T* first, int64_t n)
    {
        if (n <= 0)
            return;
        ptr = static_cast<T*>(std::malloc(size_t(n) * sizeof(T)));
        if (!ptr)
            throw std::bad_alloc();
        std::memcpy(ptr, first, size_t(n) * sizeof(T));
        n_ = n;
    }
    memory_plain(const memory_plain& o) : memory_plain(o.ptr, o.n_) {}
    memory_plain(memory_plain&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)), n_(std::exchange(o.n_, 0)) {}
    memory_plain& operator=(memory_plain o) noexcept
    {
        std::swap(ptr, o.ptr);
        std::swap(n_, o.n_);
        return *this;
    }
    ~memory_plain() { std::free(ptr); }

    T* data() const { return ptr; }
    int64_t count() const { return n_; }
    bool empty() const { return n_ == 0; }

private:
    T* ptr = nullptr;
    int64_t n_ = 0;
};

} // namespace ks
