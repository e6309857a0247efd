/*
 * Gives callers an abstract interface with its own interface id for asking a text object whether
 * it is empty.
 */
#pragma once

// The face of text objects.

#include "IUnknown.h"

// {E5AE5CE8-015B-4980-A0C4-F71E489D959C}
inline constexpr _GUID UUID_ITextAnnotation
    = { 0xE5AE5CE8, 0x015B, 0x4980, { 0xA0, 0xC4, 0xF7, 0x1E, 0x48, 0x9D, 0x95, 0x9C } };

class ITextAnnotation : public IUnknown {
public:
    ~ITextAnnotation() override = default;
    virtual bool IsEmpty() const = 0;
};
