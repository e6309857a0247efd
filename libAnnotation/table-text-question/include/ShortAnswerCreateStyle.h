#pragma once

// How a short-answer box is made around an object: 1 around an existing
// object, 2 as a new empty box.
enum SHORTANSWERCREATESTYLE : int {
    SHORTANSWERCREATE_AROUND_OBJECT = 1,
    SHORTANSWERCREATE_EMPTY_BOX = 2,
};
