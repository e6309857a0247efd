#pragma once

// What a measuring tool tells the host about a press: the kind of
// interaction it started and whether pointer moves continue it.

#include <cstdint>

enum tagINTERACTION_TYPE : int32_t {
    INTERACTION_NONE = 0,
    INTERACTION_ROTATE = 1,
    INTERACTION_RESIZE = 2,
    INTERACTION_MOVE = 3,
    INTERACTION_OPEN = 4, // the compass's legs opened or closed
    INTERACTION_MIRROR = 5, // the compass turned over to its other side
    INTERACTION_FLIP = 6,
    INTERACTION_STRETCH = 7,
    INTERACTION_SHAPEBUTTON = 8,
    INTERACTION_RAYDRAG = 9,
    INTERACTION_EJECT = 10,
};

// 2: the interaction continues with the following moves until pointer-up;
// 0: it ended with the press.
enum CURSORACTION : int32_t {
    CURSORACTION_NONE = 0,
    CURSORACTION_CAPTURE = 2,
};
