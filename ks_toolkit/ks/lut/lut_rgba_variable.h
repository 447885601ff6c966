#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QString;
class QTextStream;

namespace ks {

// A 3D colour look-up table: edge_length points on each of the red, green and blue axes.
// Entry (i, j, k) (red, green, blue index) is values[k + n * (j + n * i)]; its components are
// blue, green, red, alpha (the byte order of an ARGB pixel in memory), normalised to 0..1.
class lut_rgba_variable {
public:
    using entry = std::array<float, 4>;

    // Optional packed 256^3 ARGB form, filled only by the JSON LUT reader.
    struct packed_block {
        void* block = nullptr;     // from malloc
        uint32_t* data = nullptr;  // first 16-byte boundary inside block
        uint64_t count = 0;
    };

    uint32_t edge_length = 0;
    std::vector<entry> values;
    packed_block values_full;
    std::string title;

    // Throws ks::exception for an edge below 2 or a table too large to hold.
    lut_rgba_variable(unsigned edge_length, bool identity);
    ~lut_rgba_variable();
    lut_rgba_variable(const lut_rgba_variable& other);
    lut_rgba_variable(lut_rgba_variable&& other) noexcept;
    lut_rgba_variable& operator=(const lut_rgba_variable& other);
    lut_rgba_variable& operator=(lut_rgba_variable&& other) noexcept;

    uint64_t entry_count() const { return uint64_t(edge_length) * edge_length * edge_length; }
    uint64_t index(uint32_t i, uint32_t j, uint32_t k) const { return k + uint64_t(edge_length) * (j + uint64_t(edge_length) * i); }

    // Trilinear readers; the first argument runs along red, the third along blue.
    entry sample_17(int r, int g, int b) const;     // 0..16 each, a 17-point grid over the table
    entry sample_8bit(int r, int g, int b) const;   // 8-bit levels 0..255
    entry sample_unit(float r, float g, float b) const; // 0..1

    // Replaces the packed block by a fresh one of `count` pixels (throws std::bad_alloc).
    void allocate_values_full(uint64_t count);
    void release_values_full();

    // File writers and the JSON LUT reader live with the application's LUT export
    // (application/development/lut_*.cpp); the toolkit itself only reads the table.
    bool save_as_cube(QString path, unsigned cube_length, std::string program_name, QString author) const;
    static bool save_as_3dl(const lut_rgba_variable& table, QString path, QString program_name, QString author);
    static void write_3dl(const lut_rgba_variable& table, QTextStream& stream, QString title, QString program_name, QString author);
    static bool save_as_mga(const lut_rgba_variable& table, QString path, std::string program_name, QString author, std::string& title);
    bool save_as_icc(QString path, std::string program_name, QString author, std::string text) const;
    bool save_as_kslut(QString path, QString name, QString program_name, QString author_name) const;
    // True when the file held a valid table, which then replaced this one; otherwise the
    // table is unchanged.
    bool load_kslut(QString path);

private:
    template <class Axis>
    entry sample(Axis axis_r, Axis axis_g, Axis axis_b) const;
};

} // namespace ks
