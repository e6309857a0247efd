#pragma once

// A cover that hides a page object until the user reveals it. This library
// offers no kinds of disguise; a page object owns the one it holds.

class IDisguise {
public:
    virtual ~IDisguise() = default;
};
