#pragma once
#include "development/development_pipeline.h"
#include "support/test_support.h"

#include <iostream>

// Small images and views shared by the pipeline tests.
namespace pipeline_fixtures {

using working_image = development_pipeline::working_image;
using loaded_image = development_pipeline::loaded_image;

struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

inline uint32_t pixel_at(const working_image& image, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(image.impl.constScanLine(y))[x];
}

// A FreeImage-backed image whose pixel (x, y) is given by colour(x, y).
template <class F>
loaded_image make_loaded(int width, int height, F colour)
{
    loaded_image image(width, height, false);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.impl.data_row(y));
        for (int x = 0; x < width; ++x)
            row[x] = colour(x, y);
    }
    return image;
}

using test_support::noise;

// The view of a widget of vw x vh showing the scene from top_left at horizontal scale m11.
inline development_pipeline::view_geometry view_of(int vw, int vh, QPointF top_left, double m11)
{
    return {vw, vh, top_left, top_left + QPointF(vw / m11, vh / m11), m11};
}

} // namespace pipeline_fixtures
