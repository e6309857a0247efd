#pragma once

// The point and rectangle types a graph engine takes and answers. Points
// carry a third coordinate, w, which callers set to 1.

namespace platform::data_types {

template <typename T> struct ewf_point_t {
    T x = 0;
    T y = 0;
    T w = 1;
};

// Callers keep min below max on both axes; width and height are max - min.
template <typename T> struct ewf_rectangle_t {
    ewf_point_t<T> min;
    ewf_point_t<T> max;
    T width = 0;
    T height = 0;
    // A third size value; 0 for flat rectangles.
    T depth = 0;

    static ewf_rectangle_t FromCorners(T left, T top, T right, T bottom)
    {
        ewf_rectangle_t r;
        r.min = { left, top, 1 };
        r.max = { right, bottom, 1 };
        r.width = right - left;
        r.height = bottom - top;
        return r;
    }
};

} // namespace platform::data_types
