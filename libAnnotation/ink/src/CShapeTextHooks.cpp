/*
 * Holds two function pointers for the whole process, null until Register stores them; each is
 * atomic by itself, but the two are not replaced as one step.
 */
#include "CShapeTextHooks.h"

#include <atomic>

namespace {

std::atomic<CShapeTextHooks::MakeTextFunction> ShapeTextHooksMake { nullptr };
std::atomic<CShapeTextHooks::PlainTextFunction> ShapeTextHooksPlain { nullptr };

} // namespace

void CShapeTextHooks::Register(MakeTextFunction makeText, PlainTextFunction plainText)
{
    ShapeTextHooksMake = makeText;
    ShapeTextHooksPlain = plainText;
}

CShapeTextHooks::MakeTextFunction CShapeTextHooks::GetMakeText()
{
    return ShapeTextHooksMake;
}

CShapeTextHooks::PlainTextFunction CShapeTextHooks::GetPlainText()
{
    return ShapeTextHooksPlain;
}
