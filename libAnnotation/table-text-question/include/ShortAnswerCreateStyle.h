#pragma once

// How a short-answer box is made around an object: 0 the object itself is
// the box, 1 the box is copied out of an existing short-answer object, 2 a
// new empty box.
enum SHORTANSWERCREATESTYLE : int {
    SHORTANSWERCREATE_USE_OBJECT = 0,
    SHORTANSWERCREATE_AROUND_OBJECT = 1,
    SHORTANSWERCREATE_EMPTY_BOX = 2,
};
